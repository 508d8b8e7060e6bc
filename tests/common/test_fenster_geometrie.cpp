#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "common/fenster_geometrie.h"

// How a failing case shows its rectangles.
void PrintTo(const Rechteck& r, std::ostream* os)
{
    *os << r.x << "," << r.y << " " << r.breite << "x" << r.hoehe;
}

namespace {

TEST(FensterPlatz, BesideWhereThereIsRoomElseCoveringLittle)
{
    // Work areas below a 28 pixel top panel; the main window is 800 x 591.
    const Rechteck full_hd{0, 28, 1920, 1052}, laptop{0, 28, 1366, 740}, rechts_daneben{1920, 0, 1280, 1024};
    struct Fall {
        const char* was;
        Rechteck haupt;
        std::vector<Rechteck> schirme;
        std::optional<Rechteck> gespeichert;
        Rechteck platz;
    } faelle[] = {
        {"room on the right", {10, 40, 800, 591}, {full_hd}, {}, {810, 40, 1090, 640}},
        {"room on the left only", {1110, 40, 800, 591}, {full_hd}, {}, {20, 40, 1090, 640}},
        {"kept below the screen's top", {10, 0, 800, 591}, {full_hd}, {}, {810, 28, 1090, 640}},
        {"lifted to end on the screen", {10, 600, 800, 591}, {full_hd}, {}, {810, 440, 1090, 640}},
        {"on the screen to the right", {1120, 40, 800, 591}, {full_hd, rechts_daneben}, {}, {1920, 40, 1090, 640}},
        // A laptop: the main window's right third at most, the rest of the screen.
        {"laptop, main window left", {0, 28, 800, 591}, {laptop}, {}, {534, 28, 832, 640}},
        {"laptop, main window centred", {283, 28, 800, 591}, {laptop}, {}, {817, 28, 549, 640}},
        {"laptop, main window right", {566, 28, 800, 591}, {laptop}, {}, {0, 28, 832, 640}},
        {"screen lower than the window", {0, 0, 800, 591}, {{0, 0, 1024, 600}}, {}, {534, 0, 490, 600}},
        // Where the user put it, while a screen shows enough of it to grab.
        {"saved place", {10, 40, 800, 591}, {full_hd}, Rechteck{300, 500, 700, 400}, {300, 500, 700, 400}},
        {"saved mostly off the screen", {10, 40, 800, 591}, {full_hd}, Rechteck{1860, 1000, 700, 400},
         {1860, 1000, 700, 400}},
        {"saved on a screen now gone", {10, 40, 800, 591}, {full_hd}, Rechteck{2000, 100, 700, 400},
         {810, 40, 1090, 640}},
        {"saved with only a sliver showing", {10, 40, 800, 591}, {full_hd}, Rechteck{1900, 100, 700, 400},
         {810, 40, 1090, 640}},
        // Places no screen can show, from an edited or damaged file: the rule decides.
        {"saved at the integer limits", {10, 40, 800, 591}, {full_hd}, Rechteck{INT_MAX, INT_MAX, INT_MAX, INT_MAX},
         {810, 40, 1090, 640}},
        {"saved at the lower limits", {10, 40, 800, 591}, {full_hd}, Rechteck{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
         {810, 40, 1090, 640}},
        {"saved covering every screen", {10, 40, 800, 591}, {full_hd}, Rechteck{-100, -100, INT_MAX, INT_MAX},
         {810, 40, 1090, 640}},
        {"saved just beyond the end", {10, 40, 800, 591}, {full_hd}, Rechteck{INT_MAX - 10, 100, 700, 400},
         {810, 40, 1090, 640}},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(fenster_platz(f.haupt, f.schirme, 1090, 640, f.gespeichert), f.platz) << f.was;
}

TEST(FensterPlatz, NeverCoversMoreThanAThirdWhenThereIsRoom)
{
    // Every place of the main window on a laptop screen: the new window lies on
    // the screen and covers at most a third of the main window's width.
    const Rechteck laptop{0, 0, 1366, 768};
    for (int x = 0; x + 800 <= 1366; x += 7) {
        const Rechteck haupt{x, 0, 800, 591};
        const Rechteck r = fenster_platz(haupt, {laptop}, 1090, 640, std::nullopt);
        EXPECT_GE(r.x, 0) << x;
        EXPECT_LE(r.rechts(), 1366) << x;
        const int bedeckt = std::max(0, std::min(r.rechts(), haupt.rechts()) - std::max(r.x, haupt.x));
        EXPECT_LE(bedeckt, 800 / 3) << x;
        EXPECT_GE(r.breite, 800 / 3) << x;
    }
}

TEST(FensterPlatz, AHistoryKeepsTheMainWindowAndTheOverviewInSightWhereTheScreenAllows)
{
    // The main window as it opens, the overview placed by the same rule, then a
    // history (620 x 560): beside both where some screen has room for it whole.
    const Rechteck haupt{10, 40, 800, 591};
    struct Fall {
        const char* was;
        std::vector<Rechteck> schirme;
        bool frei;
    } faelle[] = {
        {"laptop 1366 x 768", {{0, 0, 1366, 768}}, false},
        {"full HD below a panel", {{0, 28, 1920, 1052}}, false},
        {"1920 x 1200: below the main window", {{0, 0, 1920, 1200}}, true},
        {"2560 x 1440", {{0, 0, 2560, 1440}}, true},
        {"two full HD screens", {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}, true},
        {"a second screen on the left", {{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}}, true},
        {"1280 x 1024", {{0, 0, 1280, 1024}}, false},
    };
    const auto ueberlappt = [](const Rechteck& a, const Rechteck& b) {
        return std::min(a.rechts(), b.rechts()) > std::max(a.x, b.x) &&
               std::min(a.unten(), b.unten()) > std::max(a.y, b.y);
    };
    for (const Fall& f : faelle) {
        const Rechteck uebersicht = fenster_platz(haupt, f.schirme, 1090, 640, std::nullopt);
        const Rechteck verlauf = fenster_platz(haupt, f.schirme, 620, 560, std::nullopt, {uebersicht});
        const bool auf_schirm = std::any_of(f.schirme.begin(), f.schirme.end(), [&](const Rechteck& s) {
            return verlauf.x >= s.x && verlauf.y >= s.y && verlauf.rechts() <= s.rechts() && verlauf.unten() <= s.unten();
        });
        EXPECT_TRUE(auf_schirm) << f.was;
        EXPECT_EQ(!ueberlappt(verlauf, haupt) && !ueberlappt(verlauf, uebersicht), f.frei) << f.was;
        // Without room it opens as it always did: by the main window's rule.
        if (!f.frei) {
            EXPECT_EQ(verlauf, fenster_platz(haupt, f.schirme, 620, 560, std::nullopt)) << f.was;
        }
    }
}

} // namespace
