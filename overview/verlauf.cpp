/*
 * Keeps one participant's telegrams in time order and turns them into cell texts and plot points.
 * folgen() gathers new entries in a scratch list, asking gehoert_dazu() which ones count, and
 * einordnen() merges that list into posten_. The read marks gelesen_ and gespeichert_gelesen_
 * carry over from call to call, so a repeated call takes only what was added. For the plot,
 * zeitachse() comes first; x_von() and plotpunkte() need its axis together with the same area.
 */
#include "overview/verlauf.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "common/ortszeit.h"

Teilnehmerkennung kennung(const std::string& name, uint32_t adresse, const std::vector<Verzeichniseintrag>& eintraege)
{
    // An address that no record has leaves auch_unbenannte false.
    Teilnehmerkennung k{name, adresse, false};
    // As the overview counts them: unnamed telegrams go to the first record of their address.
    for (const Verzeichniseintrag& e : eintraege) {
        if (e.adresse == adresse) {
            k.auch_unbenannte = e.name == name;
            break;
        }
    }
    return k;
}

const char* Verlauf::ueberschrift(int spalte)
{
    // EMPFAENGER equals SPALTEN, hence the one extra text. The index is not checked: spalte must
    // be 0 to 4.
    static const char* const texte[SPALTEN + 1] = {"Zeitstempel", "Rufart", "Status", "Signal", "Empf\xC3\xA4nger"};
    return texte[spalte];
}

Verlauf::Verlauf(Teilnehmerkennung kennung) : kennung_(std::move(kennung)) {}

void Verlauf::umbenennen(Teilnehmerkennung kennung)
{
    kennung_ = std::move(kennung);
    // Both caches hold verdicts reached under the old identity and would keep answering for it.
    namen_.clear();
    gespeicherte_namen_.clear();
}

std::string Verlauf::titel() const
{
    return "Verlauf: " + kennung_.name + " " + std::to_string(kennung_.adresse);
}

bool Verlauf::gehoert_dazu(uint16_t name)
{
    // The name text is compared once per name number; the table grows to the highest number asked,
    // its new entries 0 for "not yet asked".
    if (namen_.size() <= name)
        namen_.resize(size_t(name) + 1, 0);
    if (namen_[name] == 0)
        namen_[name] = name_text(name) == kennung_.name ||
                               (kennung_.auch_unbenannte && name == NAME_UNBEKANNT)
                           ? 1
                           : -1;
    return namen_[name] > 0;
}

bool Verlauf::gehoert_dazu(const std::string& name)
{
    const auto it = gespeicherte_namen_.find(name);
    if (it != gespeicherte_namen_.end())
        return it->second;
    // As the overview takes a stored telegram: by its name, or unnamed (our
    // directory knew none, another's said "unbekannt") by the first record of
    // its address.
    const bool ja = name.empty() ? kennung_.auch_unbenannte
                                 : name == kennung_.name
                                       || (kennung_.auch_unbenannte && name == name_text(NAME_UNBEKANNT));
    gespeicherte_namen_.emplace(name, ja);
    return ja;
}

void Verlauf::eigene(const LogRows& rows, std::vector<Posten>& neu)
{
    rows.telegrams_from(kennung_.adresse, gelesen_, rows.size(), [&](size_t zeile, const Telegramm& t) {
        if (gehoert_dazu(t.name))
            neu.push_back({t, zeile, 0, true});
    });
    // The mark moves past rows of other participants too, so they are not looked at again.
    gelesen_ = rows.size();
}

size_t Verlauf::folgen(const LogRows& rows)
{
    std::vector<Posten> neu;
    eigene(rows, neu);
    return einordnen(neu);
}

size_t Verlauf::folgen(const LogRows& rows, Archiv* archiv)
{
    std::vector<Posten> neu;
    eigene(rows, neu);
    // Without a store only the rows of the log table are taken.
    if (archiv)
        archiv->verlauf(kennung_.adresse, gespeichert_gelesen_, [&](const ArchivTelegramm& a) {
            if (!gehoert_dazu(a.name))
                return;
            // Place 0 is our own receiver, which the store marks by an empty name.
            size_t platz = 0;
            if (!a.empfaenger.empty()) {
                // A handful of receivers per site.
                platz = size_t(std::find(empfaenger_.begin() + 1, empfaenger_.end(), a.empfaenger) - empfaenger_.begin());
                // The search began at place 1, so a followed receiver that bears our own
                // receiver's name still gets a place of its own.
                if (platz == empfaenger_.size()) {
                    // Posten keeps the place in 16 bits; a telegram whose receiver would need a
                    // higher one is left out.
                    if (platz > UINT16_MAX)
                        return;
                    empfaenger_.push_back(a.empfaenger);
                }
            }
            neu.push_back({a.t, a.folge, uint16_t(platz), false});
        });
    return einordnen(neu);
}

size_t Verlauf::einordnen(std::vector<Posten>& neu)
{
    // Stands for "nothing changed" if the list turns out empty.
    geaendert_ab_ = posten_.size();
    if (neu.empty())
        return 0;
    // Compares the time alone. The stable sort and merge then keep telegrams of equal time in the
    // order they came, those already held first.
    const auto frueher = [](const Posten& a, const Posten& b) { return a.t.zeit < b.t.zeit; };
    // Our own come in order, the followed ones nearly: sorting is the exception.
    if (!std::is_sorted(neu.begin(), neu.end(), frueher))
        std::stable_sort(neu.begin(), neu.end(), frueher);
    // Only what lies after the earliest new one moves: a live stream appends.
    const auto ab = std::upper_bound(posten_.begin(), posten_.end(), neu.front(), frueher);
    // Kept as an index because the insert below may invalidate the iterator. With 10, 20, 30 held
    // and 20, 25 new it is 2: only 30 takes part in the merge, giving 10, 20, 20, 25, 30.
    geaendert_ab_ = size_t(ab - posten_.begin());
    const size_t vorher = posten_.size();
    posten_.insert(posten_.end(), neu.begin(), neu.end());
    std::inplace_merge(posten_.begin() + std::ptrdiff_t(geaendert_ab_), posten_.begin() + std::ptrdiff_t(vorher),
                       posten_.end(), frueher);
    return neu.size();
}

std::string Verlauf::text(size_t i, int spalte) const
{
    if (i >= size())
        return std::string();
    const Telegramm& t = posten_[i].t;
    // Working space for zelle_text(); its result is copied into a string before this goes out of
    // scope.
    std::string platz;
    switch (spalte) {
    // Time and call type with its flags as the log row shows them.
    case ZEIT: return std::string(zelle_text(t, 0, platz));
    case RUFART: return std::string(zelle_text(t, 3, platz));
    case STATUS: return std::to_string(t.status);
    case SIGNAL: return std::to_string(t.rssi);
    case EMPFAENGER: return empfaenger_[posten_[i].empfaenger];
    default: return std::string();
    }
}

namespace {

std::string beschriftung(time_t zeit, int schritt)
{
    const std::tm t = ortszeit(zeit);
    char text[16];
    if (schritt < 60)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    else if (schritt < 86400)
        std::snprintf(text, sizeof text, "%02d:%02d", t.tm_hour, t.tm_min);
    else
        std::snprintf(text, sizeof text, "%02d.%02d.", t.tm_mday, t.tm_mon + 1);
    return text;
}

} // namespace

Zeitachse zeitachse(time_t erstes, time_t letztes, const Plotflaeche& flaeche, int text_breite)
{
    Zeitachse a;
    a.von = erstes;
    a.bis = std::max(letztes, erstes + 60);
    static const int schritte[] = {1,    2,    5,    10,    15,    30,    60,    120,   300,    600,   900,
                                   1800, 3600, 7200, 10800, 21600, 43200, 86400, 172800, 604800};
    const double span = double(a.bis - a.von);
    // The widest step stands when none in the list keeps the labels far enough apart.
    a.schritt = schritte[std::size(schritte) - 1];
    for (int s : schritte) {
        // With a width of 601, a span of 3600 s and labels of 50 pixels, 120 s gives 20 pixels and
        // 300 s gives exactly 50, so 300 is taken.
        if (double(flaeche.breite - 1) * s / span >= text_breite) {
            a.schritt = s;
            break;
        }
    }
    const int64_t versatz = ortsversatz(a.von);
    // Rounding is done in local seconds and goes up: 3700 at step 300 is 12 with a remainder, so
    // 13 * 300 = 3900, while 3600 stays.
    const int64_t lokal_von = int64_t(a.von) + versatz;
    // The first round local time at or after the left edge.
    int64_t lokal = (lokal_von / a.schritt + (lokal_von % a.schritt > 0)) * a.schritt;
    for (; lokal - versatz <= int64_t(a.bis); lokal += a.schritt) {
        const time_t zeit = time_t(lokal - versatz);
        // x_von() reads von and bis from the axis, so both must be set before the first label.
        a.striche.push_back({x_von(a, flaeche, zeit), beschriftung(zeit, a.schritt)});
    }
    return a;
}

int x_von(const Zeitachse& achse, const Plotflaeche& flaeche, time_t zeit)
{
    // von falls on the first pixel column and bis on the last; times outside the axis can land
    // outside the area. The divisor is at least 1, even for an empty axis.
    const double anteil = double(zeit - achse.von) / double(std::max<time_t>(1, achse.bis - achse.von));
    return flaeche.links + int(anteil * (flaeche.breite - 1) + 0.5);
}

int y_von(const Plotflaeche& flaeche, int signal)
{
    // Pixel rows count downwards, so the signal is subtracted: with oben 0 and a height of 101, 0
    // gives row 100, 128 row 50 and 255 row 0.
    return flaeche.oben + flaeche.hoehe - 1 - int(double(signal) * (flaeche.hoehe - 1) / 255 + 0.5);
}

std::vector<Plotpunkt> plotpunkte(const Verlauf& verlauf, const Zeitachse& achse, const Plotflaeche& flaeche)
{
    // Per pixel what it shows, the most telling wins: 0 none, 1 another
    // receiver's point, 2 ours, 3 another's red, 4 our red; then 5 once drawn.
    std::vector<uint8_t> pixel(size_t(flaeche.breite) * size_t(flaeche.hoehe), 0);
    // Gives a telegram's pixel, or null when its time lies left or right of the area. The row is
    // not checked: it relies on signals of 0 to 255.
    const auto stelle = [&](const Telegramm& t, int& x, int& y) -> uint8_t* {
        x = x_von(achse, flaeche, t.zeit);
        y = y_von(flaeche, t.rssi);
        if (x < flaeche.links || x >= flaeche.links + flaeche.breite)
            return nullptr;
        return &pixel[size_t(y - flaeche.oben) * size_t(flaeche.breite) + size_t(x - flaeche.links)];
    };
    int x, y;
    // The first pass only settles each pixel's strongest value, as a later telegram may outrank an
    // earlier one: another receiver's red is 3 + 0, our plain one 1 + 1.
    for (size_t i = 0; i < verlauf.size(); ++i)
        if (uint8_t* p = stelle(verlauf.telegramm(i), x, y))
            *p = std::max<uint8_t>(*p, uint8_t((verlauf.telegramm(i).rot() ? 3 : 1) + verlauf.unser(i)));
    std::vector<Plotpunkt> punkte;
    for (size_t i = 0; i < verlauf.size(); ++i) {
        uint8_t* p = stelle(verlauf.telegramm(i), x, y);
        // The second pass emits a pixel at the first telegram that falls on it. Odd values are
        // another receiver's, from 3 up they are red; both are read before 5 overwrites the value.
        if (p && *p != 5) {
            punkte.push_back({x, y, *p >= 3, *p % 2 == 1});
            *p = 5;
        }
    }
    return punkte;
}
