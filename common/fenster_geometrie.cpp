#include "common/fenster_geometrie.h"

#include <algorithm>
#include <cstdint>

namespace {

// So much of a saved window must lie on a screen for the user to grab it.
constexpr int SICHTBAR_MIN = 48;
// No screen reaches beyond this (the window systems' coordinates are 16 bits
// wide); a saved place beyond it comes from an edited or damaged file, and its
// sums below would overflow.
constexpr int KOORDINATE_MAX = 32767;

bool denkbar(const Rechteck& r)
{
    const auto in = [](int wert, int von) { return wert >= von && wert <= KOORDINATE_MAX; };
    return in(r.x, -KOORDINATE_MAX) && in(r.y, -KOORDINATE_MAX) && in(r.breite, 1) && in(r.hoehe, 1);
}

Rechteck schnitt(const Rechteck& a, const Rechteck& b)
{
    const int x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    return {x, y, std::max(0, std::min(a.rechts(), b.rechts()) - x), std::max(0, std::min(a.unten(), b.unten()) - y)};
}

bool innen(const Rechteck& r, const Rechteck& schirm)
{
    return r.x >= schirm.x && r.y >= schirm.y && r.rechts() <= schirm.rechts() && r.unten() <= schirm.unten();
}

// At the main window's height, as far as the screen lets it.
int hoehe_bei(const Rechteck& haupt, const Rechteck& schirm, int hoehe)
{
    return std::clamp(haupt.y, schirm.y, std::max(schirm.y, schirm.unten() - hoehe));
}

bool ueberlappt(const Rechteck& a, const Rechteck& b)
{
    const Rechteck s = schnitt(a, b);
    return s.breite > 0 && s.hoehe > 0;
}

// A place no screen cuts and none of the windows covers: beside the main
// window at its height first, then beside, below or above the others, then in
// a free corner of a screen.
std::optional<Rechteck> frei_daneben(const Rechteck& haupt, const std::vector<Rechteck>& schirme, int breite,
                                     int hoehe, const std::vector<Rechteck>& meiden)
{
    std::vector<Rechteck> alle{haupt};
    alle.insert(alle.end(), meiden.begin(), meiden.end());
    const auto frei = [&](const Rechteck& r) {
        return std::none_of(alle.begin(), alle.end(), [&](const Rechteck& a) { return ueberlappt(r, a); });
    };
    for (const Rechteck& s : schirme) {
        const int h = std::min(hoehe, s.hoehe);
        std::vector<int> xs, ys{hoehe_bei(haupt, s, h)};
        for (const Rechteck& a : alle) {
            xs.insert(xs.end(), {a.rechts(), a.x - breite});
            ys.insert(ys.end(), {hoehe_bei(a, s, h), a.unten(), a.y - h});
        }
        xs.insert(xs.end(), {s.x, s.rechts() - breite});
        ys.insert(ys.end(), {s.y, s.unten() - h});
        for (const int x : xs)
            for (const int y : ys) {
                const Rechteck r{x, y, breite, h};
                if (innen(r, s) && frei(r))
                    return r;
            }
    }
    return std::nullopt;
}

} // namespace

Rechteck fenster_platz(const Rechteck& haupt, const std::vector<Rechteck>& schirme, int breite, int hoehe,
                       const std::optional<Rechteck>& gespeichert, const std::vector<Rechteck>& meiden)
{
    if (gespeichert && denkbar(*gespeichert))
        for (const Rechteck& s : schirme) {
            const Rechteck sichtbar = schnitt(*gespeichert, s);
            if (sichtbar.breite >= SICHTBAR_MIN && sichtbar.hoehe >= SICHTBAR_MIN)
                return *gespeichert;
        }
    if (schirme.empty())
        return {haupt.rechts(), haupt.y, breite, hoehe};

    if (!meiden.empty())
        if (const std::optional<Rechteck> r = frei_daneben(haupt, schirme, breite, hoehe, meiden))
            return *r;
    // Right beside it, else left, on whichever screen takes the whole window.
    for (const bool rechts : {true, false})
        for (const Rechteck& s : schirme) {
            const int h = std::min(hoehe, s.hoehe);
            const Rechteck r{rechts ? haupt.rechts() : haupt.x - breite, hoehe_bei(haupt, s, h), breite, h};
            if (innen(r, s))
                return r;
        }

    // No room beside it: the main window's screen, the one showing most of it.
    const Rechteck* schirm = &schirme.front();
    for (const Rechteck& s : schirme) {
        const Rechteck a = schnitt(haupt, s), b = schnitt(haupt, *schirm);
        if (int64_t(a.breite) * a.hoehe > int64_t(b.breite) * b.hoehe)
            schirm = &s;
    }
    const Rechteck& s = *schirm;
    const int rechts_frei = std::clamp(s.rechts() - haupt.rechts(), 0, s.breite);
    const int links_frei = std::clamp(haupt.x - s.x, 0, s.breite);
    const bool rechts = rechts_frei >= links_frei;
    const int frei = rechts ? rechts_frei : links_frei;
    const int b = std::min({breite, s.breite, frei + haupt.breite / 3});
    const int h = std::min(hoehe, s.hoehe);
    return {rechts ? s.rechts() - b : s.x, hoehe_bei(haupt, s, h), b, h};
}
