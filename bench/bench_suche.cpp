// Usage: bench_suche [ROWS] [LOADED] (default 10 000 000 live rows, 10 000 000 loaded rows).
// The log search as the window runs it: slices of at most 15 ms on the
// user-interface thread, and between two slices the telegrams that 15 ms
// bring at 1000 a second appended as the hand-over appends them. A table of
// ROWS live telegram rows of a site of 1024 named participants (every fourth
// name with an umlaut) and as many unknown senders again as four times that
// taking turns, every 97th telegram with a low battery. For each search: the
// time until the first hit is there, until the whole count is, the longest
// slice, and whether the hits equal a search of the finished table in one
// pass (none of the rows that arrived meanwhile missed). Then the same over
// LOADED rows of text, as a log file loaded leaves them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "calllog/log_rows.h"
#include "calllog/log_suche.h"
#include "calllog/namen.h"

namespace {

using Uhr = std::chrono::steady_clock;
constexpr unsigned long BENANNT = 1024, REIHUM = 5 * BENANNT;
constexpr std::chrono::milliseconds SCHEIBE{15};
constexpr size_t ZEILEN_JE_BLICK = 1 << 16;
constexpr size_t JE_SCHEIBE = 15;  // telegrams of 15 ms at 1000 a second
constexpr time_t T0 = 1772000000;

double ms(Uhr::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

std::string name_von(unsigned long a)
{
    char name[40];
    // Windows-1252, as the directory holds it.
    std::snprintf(name, sizeof name, a % 4 ? "Zimmer %04lu Bett 1" : "Zimmer %04lu M\xfcller", a);
    return name;
}

Telegramm telegramm(size_t i, const std::vector<uint16_t>& namen)
{
    Telegramm t;
    const unsigned long a = i % REIHUM;
    t.zeit = T0 + time_t(i / 1000);
    t.adresse = uint32_t(100000 + a);
    t.rssi = uint8_t(i * 7);
    t.modus = i % 3 ? 1 : 4;
    t.status = i % 97 == 0 ? 129 : 1;
    t.name = a < BENANNT ? namen[a] : NAME_UNBEKANNT;
    return t;
}

void live_anhaengen(LogRows& rows, size_t n, const std::vector<uint16_t>& namen)
{
    const size_t von = rows.size();
    rows.append(n);
    for (size_t i = von; i < rows.size(); ++i)
        rows.set_telegram(i, telegramm(i, namen));
}

void geladen_anhaengen(LogRows& rows, size_t n, const std::vector<uint16_t>& namen)
{
    const size_t von = rows.size();
    rows.append(n);
    for (size_t i = von; i < rows.size(); ++i)
        rows.set_cells(i, zellen_texte(telegramm(i, namen)));
}

template <class Anhaengen>
void messen(const char* was, LogRows& rows, const Suchkriterien& k, Anhaengen anhaengen)
{
    LogSuche suche(k);
    const Uhr::time_point start = Uhr::now();
    Uhr::duration erster{}, laengste{};
    bool gefunden = false;
    size_t scheiben = 0, dazu = 0;
    while (!suche.fertig(rows)) {
        const Uhr::time_point anfang = Uhr::now(), ende = anfang + SCHEIBE;
        do
            suche.weiter(rows, ZEILEN_JE_BLICK);
        while (!suche.fertig(rows) && Uhr::now() < ende);
        const Uhr::time_point fertig = Uhr::now();
        laengste = std::max(laengste, fertig - anfang);
        ++scheiben;
        if (!gefunden && suche.anzahl() > 0) {
            gefunden = true;
            erster = fertig - start;
        }
        if (!suche.fertig(rows)) {
            anhaengen(rows, JE_SCHEIBE);
            dazu += JE_SCHEIBE;
        }
    }
    const Uhr::duration ganz = Uhr::now() - start;
    // The same search over the finished table in one pass.
    LogSuche nachher(k);
    nachher.weiter(rows, rows.size());
    bool gleich = nachher.anzahl() == suche.anzahl();
    for (size_t i = 0; gleich && i < suche.anzahl(); ++i)
        gleich = nachher.zeile(i) == suche.zeile(i);
    std::printf("%-34s %9zu hits  first %7.1f ms  count %7.1f ms  %4zu slices, longest %5.1f ms  %zu arrived%s\n", was,
                suche.anzahl(), gefunden ? ms(erster) : -1.0, ms(ganz), scheiben, ms(laengste), dazu,
                gleich ? ", all found" : ", HITS DIFFER");
}

Suchkriterien text(const char* t, bool ganz = false)
{
    Suchkriterien k;
    k.text = t;
    k.ganze_zelle = ganz;
    return k;
}

template <class Anhaengen>
void alle(LogRows& rows, Anhaengen anhaengen)
{
    messen("name, one participant", rows, text("zimmer 0517"), anhaengen);
    messen("name with umlaut, upper case", rows, text("M\xc3\x9cLLER"), anhaengen);
    messen("call type with flag", rows, text("low batt"), anhaengen);
    messen("address", rows, text("100517"), anhaengen);
    messen("address with status, whole cell", rows, text("1005171", true), anhaengen);
    messen("nothing matches", rows, text("keller"), anhaengen);
    Suchkriterien rote;
    rote.nur_rote = true;
    messen("red rows", rows, rote, anhaengen);
    Suchkriterien spanne = text("zimmer");
    spanne.von = zeitstempel_text(T0 + 5000);
    spanne.bis = zeitstempel_text(T0 + 5000 + 3600);
    messen("name in one hour", rows, spanne, anhaengen);
}

} // namespace

int main(int argc, char** argv)
{
    const size_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000000;
    const size_t geladen = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 10000000;
    std::vector<uint16_t> namen;
    for (unsigned long a = 0; a < BENANNT; ++a)
        namen.push_back(name_nummer(name_von(a).c_str()));
    const auto live = [&](LogRows& rows, size_t k) { live_anhaengen(rows, k, namen); };
    {
        LogRows rows;
        live_anhaengen(rows, n, namen);
        std::printf("live rows: %zu\n", n);
        alle(rows, live);
    }
    if (geladen > 0) {
        LogRows rows;
        geladen_anhaengen(rows, geladen, namen);
        std::printf("loaded rows: %zu, live ones arriving behind them\n", geladen);
        alle(rows, live);
    }
    return 0;
}
