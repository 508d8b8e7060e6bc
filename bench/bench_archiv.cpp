// The site's store at the scale of a week at a site of 500 participants:
//   bench_archiv schreiben N   N batches of 100 telegrams, as the journal's
//                              writer hands them at 1000 a second, and the
//                              sync once a second (run under callgrind
//                              against N = 0 for instructions per telegram)
//   bench_archiv gross [M]     a store of M telegrams (default 1 000 000) since
//                              the last reset: bytes per telegram on disk, the
//                              overview rebuilt at start against an empty
//                              store, and the history of a participant with
//                              20 000 telegrams over the week opened
//   bench_archiv anlegen M FILE SITE
//                              such a store at FILE for the site SITE, kept
//                              (bench/archiv_start.py starts the program on it)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archiv/archiv.h"
#include "calllog/log_rows.h"
#include "calllog/namen.h"
#include "overview/uebersicht.h"
#include "overview/verlauf.h"
#include "overview/wiederherstellen.h"

namespace fs = std::filesystem;

namespace {

constexpr int TEILNEHMER = 500;
constexpr time_t ANFANG = 1798800000;  // 2027-01-01
constexpr time_t WOCHE = 7 * 24 * 3600;

std::string name_von(int i)
{
    return "Zimmer " + std::to_string(100 + i);
}

std::vector<uint16_t> namen()
{
    std::vector<uint16_t> n;
    for (int i = 0; i < TEILNEHMER; ++i)
        n.push_back(name_nummer(name_von(i).c_str()));
    return n;
}

double sekunden(std::chrono::steady_clock::time_point seit)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - seit).count();
}

// Telegram k of `anzahl` over the week: every 50th of participant 0 (20 000
// of a million), the others spread over the rest; every 10th an alive
// message, every 8th followed from "Haus B".
Journal::Eintrag eintrag(uint64_t k, uint64_t anzahl, const std::vector<uint16_t>& nummern)
{
    const int wer = k % 50 == 0 ? 0 : 1 + int(k % (TEILNEHMER - 1));
    Telegramm t;
    const int64_t ms = int64_t(ANFANG) * 1000 + int64_t(double(k) * WOCHE * 1000 / double(anzahl));
    t.zeit = time_t(ms / 1000);
    t.ms = uint16_t(ms % 1000);
    t.adresse = uint32_t(100000 + wer);
    t.status = 1;
    t.modus = k % 10 == 0 ? TASTER_LEBENDMELDUNG : 1;
    t.rssi = uint8_t(40 + k % 200);
    t.name = nummern[size_t(wer)];
    if (k % 8 == 0)
        return Journal::Eintrag(FremdesTelegramm{t, name_von(wer), "Haus B", "b1", k / 8 + 1});
    return Journal::Eintrag(t);
}

int schreiben(int stapel)
{
    const fs::path ordner = fs::temp_directory_path() / ("bench_archiv." + std::to_string(std::rand()));
    const std::vector<uint16_t> nummern = namen();
    {
        auto archiv = Archiv::oeffnen(ordner / "a.sqlite", ordner.u8string(), "bench");
        if (!archiv)
            return 1;
        std::vector<Journal::Eintrag> eintraege;
        for (uint64_t k = 0; k < 100; ++k)
            eintraege.push_back(eintrag(k, 100, nummern));
        for (int s = 0; s < stapel; ++s) {
            archiv->schreiben(eintraege);
            if (s % 10 == 9)
                archiv->sichern();
        }
    }
    fs::remove_all(ordner);
    std::printf("%d batches of 100 written\n", stapel);
    return 0;
}

// Seconds to open the store and rebuild the overview from it.
double starten(const fs::path& datei, const fs::path& ordner, const std::vector<Verzeichniseintrag>& verzeichnis,
               size_t& zeilen)
{
    const auto anfang = std::chrono::steady_clock::now();
    auto archiv = Archiv::oeffnen(datei, ordner.u8string(), "start");
    Uebersicht u;
    u.verzeichnis_uebernehmen(verzeichnis);
    uebersicht_wiederherstellen(*archiv, u, ANFANG + WOCHE);
    u.ordnen();
    zeilen = u.zeilen();
    return sekunden(anfang);
}

// A store of `anzahl` telegrams at `datei` for the site `standort`, kept.
int anlegen(uint64_t anzahl, const fs::path& datei, const std::string& standort)
{
    const std::vector<uint16_t> nummern = namen();
    auto archiv = Archiv::oeffnen(datei, standort, "woche");
    if (!archiv)
        return 1;
    std::vector<Journal::Eintrag> stapel;
    for (uint64_t k = 0; k < anzahl; ++k) {
        stapel.push_back(eintrag(k, anzahl, nummern));
        if (stapel.size() == 100 || k + 1 == anzahl) {
            archiv->schreiben(stapel);
            stapel.clear();
        }
    }
    archiv->sichern();
    return 0;
}

int gross(uint64_t anzahl)
{
    const fs::path ordner = fs::temp_directory_path() / ("bench_archiv." + std::to_string(std::rand()));
    const fs::path datei = ordner / "a.sqlite", leer = ordner / "leer.sqlite";
    std::vector<Verzeichniseintrag> verzeichnis;
    for (int i = 0; i < TEILNEHMER; ++i)
        verzeichnis.push_back({name_von(i), uint32_t(100000 + i)});
    if (anlegen(anzahl, datei, ordner.u8string()) != 0 || anlegen(0, leer, ordner.u8string()) != 0)
        return 1;
    const uint64_t bytes = fs::file_size(datei);
    std::printf("store of %llu telegrams: %llu bytes, %.1f bytes a telegram\n", static_cast<unsigned long long>(anzahl),
                static_cast<unsigned long long>(bytes), double(bytes) / double(anzahl));
    size_t zeilen_leer = 0, zeilen = 0;
    // Each twice, the second from the system's cache as a restart finds it; the later counts.
    double t_leer = 0, t_voll = 0;
    for (int runde = 0; runde < 2; ++runde) {
        t_leer = starten(leer, ordner, verzeichnis, zeilen_leer);
        t_voll = starten(datei, ordner, verzeichnis, zeilen);
    }
    std::printf("start: empty store %.3f s (%zu rows), %llu telegrams %.3f s (%zu rows): %.3f s more\n", t_leer,
                zeilen_leer, static_cast<unsigned long long>(anzahl), t_voll, zeilen, t_voll - t_leer);
    {
        auto archiv = Archiv::oeffnen(datei, ordner.u8string(), "verlauf");
        const auto anfang = std::chrono::steady_clock::now();
        Verlauf v(Teilnehmerkennung{name_von(0), 100000, true});
        v.folgen(LogRows(), archiv.get());
        const double t = sekunden(anfang);
        std::printf("history of %s: %zu telegrams from %s to %s in %.3f s\n", name_von(0).c_str(), v.size(),
                    v.text(0, Verlauf::ZEIT).c_str(), v.text(v.size() - 1, Verlauf::ZEIT).c_str(), t);
    }
    fs::remove_all(ordner);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string was = argc > 1 ? argv[1] : "";
    if (was == "schreiben" && argc > 2)
        return schreiben(std::atoi(argv[2]));
    if (was == "anlegen" && argc > 4)
        return anlegen(std::strtoull(argv[2], nullptr, 10), fs::u8path(argv[3]), argv[4]);
    if (was == "gross")
        return gross(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1000000);
    std::fprintf(stderr, "usage: bench_archiv schreiben N | gross [M] | anlegen M FILE SITE\n");
    return 2;
}
