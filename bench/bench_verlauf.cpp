// Usage: bench_verlauf [ROWS] (default 10 000 000).
// Opening a participant's history reads the log table's own rows: a table of
// ROWS live telegram rows, a site of 1024 named participants and as many
// unknown senders again as four times that taking turns (as bench_live's),
// every tenth telegram a power-on the lookup leaves unnamed. Times the first
// pass for one participant (what opening its window does), the plot's points
// of what it found, and a follow of the next 100 rows (what a tenth of a
// second at 1000 telegrams a second brings). The followed receivers'
// telegrams and earlier runs come from the site's store: bench_archiv
// times those. Under callgrind, --toggle-collect=Verlauf::folgen counts the passes'
// instructions alone.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "calllog/log_rows.h"
#include "overview/verlauf.h"

namespace {

constexpr unsigned long BENANNT = 1024, REIHUM = 5 * BENANNT;

double ms_seit(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void fuellen(LogRows& rows, size_t von, size_t bis, const std::vector<uint16_t>& namen)
{
    rows.append(bis - von);
    for (size_t i = von; i < bis; ++i) {
        Telegramm t;
        const unsigned long a = i % REIHUM;
        t.zeit = time_t(1765000000 + i / 1000);
        t.adresse = uint32_t(a);
        t.rssi = uint8_t(i * 7);
        t.modus = 1;
        t.status = i / REIHUM % 10 == 0 ? 0 : 1;
        t.name = a < BENANNT && t.status ? namen[a] : NAME_UNBEKANNT;
        rows.set_telegram(i, t);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const size_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000000;
    std::vector<uint16_t> namen;
    std::vector<Verzeichniseintrag> verzeichnis;
    for (unsigned long a = 0; a < BENANNT; ++a) {
        char name[32];
        std::snprintf(name, sizeof name, "Teilnehmer %04lu", a);
        namen.push_back(name_nummer(name));
        verzeichnis.push_back({name, uint32_t(a)});
    }
    LogRows rows;
    auto start = std::chrono::steady_clock::now();
    fuellen(rows, 0, n, namen);
    std::printf("rows: %zu (filled in %.0f ms)\n", n, ms_seit(start));

    Verlauf v(kennung("Teilnehmer 0500", 500, verzeichnis));
    start = std::chrono::steady_clock::now();
    v.folgen(rows);
    std::printf("open (first pass): %.1f ms, %zu telegrams of the participant\n", ms_seit(start), v.size());

    const Plotflaeche flaeche{40, 10, 600, 200};
    start = std::chrono::steady_clock::now();
    const Zeitachse achse = zeitachse(v.telegramm(0).zeit, v.telegramm(v.size() - 1).zeit, flaeche, 70);
    const size_t punkte = plotpunkte(v, achse, flaeche).size();
    std::printf("plot points: %.1f ms, %zu points\n", ms_seit(start), punkte);

    fuellen(rows, n, n + 100, namen);
    start = std::chrono::steady_clock::now();
    const size_t neu = v.folgen(rows);
    std::printf("follow 100 rows: %.1f us, %zu new\n", 1000 * ms_seit(start), neu);

    return 0;
}
