// The exported overview as readers the program did not write see it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "overview/exportformat.h"
#include "overview/uebersicht.h"
#include "overview/uebersicht_csv.h"
#include "overview/uebersicht_xlsx.h"
#include "tests/overview/befehl.h"
#include "tests/overview/heikle_namen.h"

namespace {

// Binds to a function-local static that is built on first use, so the order of static
// initialisation does not matter. Index i here is the same i that gives address 1000 + i and
// signal 10 * i in the fixture.
const std::vector<std::string>& kNamen = heikle_namen();

// Who would evaluate the name: it arrives with an apostrophe before it.
std::string entschaerft(const std::string& name)
{
    // Only the first character counts: "-5" becomes "'-5" and the name starting with a tab gets an
    // apostrophe too, while "0815" and "1E5" stay as they are.
    return std::string("=+-@\t\r").find(name[0]) == std::string::npos ? name : "'" + name;
}

// "x<hex>" as its text, any other letter kept in front: "s<hex>" as "s:text".
std::string hex_lesen(const std::string& feld)
{
    // The letter is there even for an empty cell: "x" alone gives "" and "e" gives "e:", while
    // "s4142" gives "s:AB".
    std::string out = feld[0] == 'x' ? "" : feld.substr(0, 1) + ":";
    for (size_t i = 1; i + 1 < feld.size(); i += 2)
        out += char(std::stoi(feld.substr(i, 2), nullptr, 16));
    return out;
}

// The rows as tests/overview/export_lesen.py prints them. The system's Python:
// the readers are Debian's packages (python3-openpyxl).
std::vector<std::vector<std::string>> lesen(const char* art, const std::filesystem::path& datei)
{
    const std::string befehl = std::string("/usr/bin/python3 " ZEV_QUELLE "/tests/overview/export_lesen.py ") + art +
                               " '" + datei.string() + "'";
    int status;
    const std::string ausgabe = befehl_ausgabe(befehl, &status);
    // EXPECT, because ASSERT needs a function returning void; whatever output did arrive is still
    // parsed after a failure.
    EXPECT_EQ(status, 0) << befehl;
    std::vector<std::vector<std::string>> zeilen;
    std::istringstream text(ausgabe);
    for (std::string zeile; std::getline(text, zeile);) {
        // The row is added before its fields are read, so an empty line still counts as a row.
        zeilen.emplace_back();
        std::istringstream felder(zeile);
        // Splitting at white space keeps fields whole because their text is in hex: a name with
        // spaces or a tab is one run of digits.
        for (std::string feld; felder >> feld;)
            zeilen.back().push_back(hex_lesen(feld));
    }
    return zeilen;
}

// The fixture's state: signals below 40 are weak.
std::string zustand(size_t i)
{
    if (i % 2)
        return "nicht geh\xC3\xB6rt";
    // Signals are 10 * i, so i = 2 with 20 is weak and i = 4 with 40 is not. Only the first
    // telegram has the low battery flag, and its signal of 0 is weak as well.
    return i == 0 ? "low batt, schwaches Signal" : 10 * i < 40 ? "schwaches Signal" : "OK";
}

// Gives each test the filled overview and an empty folder of its own. The process id keeps test
// processes running side by side apart, and removing the folder afterwards lets a later test count
// what is in it.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ordner_ = std::filesystem::temp_directory_path() / ("zev_export_" + std::to_string(getpid()));
        std::filesystem::create_directories(ordner_);
        heikle_uebersicht(u);
    }
    void TearDown() override { std::filesystem::remove_all(ordner_); }

    std::filesystem::path ordner_;
    Uebersicht u;
};

TEST_F(ExportTest, CsvArrivesFieldForField)
{
    const std::filesystem::path datei = ordner_ / "liste.csv";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reader opens it.
    std::ofstream(datei, std::ios::binary) << uebersicht_csv(u);
    const auto zeilen = lesen("csv", datei);
    ASSERT_EQ(zeilen.size(), kNamen.size() + 1);
    EXPECT_EQ(zeilen[0], (std::vector<std::string>{"Name", "Adresse", "Telegramme", "Zuletzt", "Lebendmeldung",
                                                   "Signal", "Signal min", "Signal max", "Zustand", "Hinweise"}));
    for (size_t i = 0; i < kNamen.size(); ++i) {
        const std::vector<std::string>& z = zeilen[i + 1];
        ASSERT_EQ(z.size(), size_t(Uebersicht::SPALTEN)) << kNamen[i];
        EXPECT_EQ(z[Uebersicht::NAME], entschaerft(kNamen[i]));
        EXPECT_EQ(z[Uebersicht::ADRESSE], std::to_string(1000 + i));
        const bool gehoert = i % 2 == 0;
        // The seconds repeat after ten names: i = 12 was heard at 00:56:02, like i = 2.
        EXPECT_EQ(z[Uebersicht::ZULETZT], gehoert ? "2026-12-16 00:56:0" + std::to_string(i % 10) : "");
        EXPECT_EQ(z[Uebersicht::SIGNAL], gehoert ? std::to_string(10 * i) : "");
        EXPECT_EQ(z[Uebersicht::ZUSTAND], zustand(i));
        EXPECT_EQ(z[Uebersicht::HINWEISE], i == 0 ? "low batt 1\xC3\x97" : "");
    }
}

TEST_F(ExportTest, WorkbookKeepsTypesAndLooks)
{
    const std::filesystem::path datei = ordner_ / "liste.xlsx";
    ASSERT_TRUE(uebersicht_xlsx_speichern(u, {"ZEV DataLogger 1.3.1", {2026, 12, 16, 1, 2, 3}}, datei));
    const auto zeilen = lesen("xlsx", datei);
    // Sheet name, heading, one row per name, the sheet's settings, the second sheet's name, its
    // seven entries and one closing row that is only counted: 28 for 16 names.
    ASSERT_EQ(zeilen.size(), 1 + 1 + kNamen.size() + 1 + 1 + 7 + 1);
    EXPECT_EQ(zeilen[0], std::vector<std::string>{"Teilnehmer"});
    std::vector<std::string> kopf;
    for (int s = 0; s < Uebersicht::SPALTEN; ++s)
        kopf.push_back(std::string("s:") + Uebersicht::ueberschrift(s));
    // The reader ends a row with an "f" field for its look: the font colour, then "bold", with a
    // dash where there is neither.
    kopf.push_back("f:- bold");
    EXPECT_EQ(zeilen[1], kopf);
    for (size_t i = 0; i < kNamen.size(); ++i) {
        const bool gehoert = i % 2 == 0;
        const std::string zeit = "d:2026-12-16 00:56:0" + std::to_string(i % 10);
        const std::string signal = gehoert ? "n:" + std::to_string(10 * i) : "e:";
        // The letter is the cell's type, so "0815" must arrive as text and the address as a
        // number. A name not heard has a count of 0 but empty signal cells. In the last field the
        // flag's colour goes before the weak signal's: the first row is both and gets FFFF0000.
        const std::vector<std::string> erwartet = {
            "s:" + kNamen[i],
            "n:" + std::to_string(1000 + i),
            gehoert ? "n:1" : "n:0",
            gehoert ? zeit : "e:",
            "e:",
            signal,
            signal,
            signal,
            "s:" + zustand(i),
            i == 0 ? "s:low batt 1\xC3\x97" : "e:",
            i == 0                 ? "f:FFFF0000 -"
            : !gehoert             ? "f:FF808080 -"
            : zustand(i) != "OK"   ? "f:FFB35900 -"
                                   : "f:- -",
        };
        EXPECT_EQ(zeilen[2 + i], erwartet) << kNamen[i];
    }
    const size_t info = 2 + kNamen.size();
    // Column J is the tenth and last one, and the filter's last row is 17: the heading and 16
    // names.
    EXPECT_EQ(zeilen[info], (std::vector<std::string>{"A2", "A1:J" + std::to_string(kNamen.size() + 1), "dd.mm.yyyy hh:mm:ss"}));
    EXPECT_EQ(zeilen[info + 1], std::vector<std::string>{"Info"});
    // "Bis" is the telegram that arrived last, not the latest clock: i = 14 came at 00:56:04,
    // after i = 8 at 00:56:08. "Erstellt" is the time handed in above, so the result does not
    // depend on the day of the test.
    const std::vector<std::vector<std::string>> angaben = {
        {"s:Von", "d:2026-12-16 00:56:00", "f:- bold"},
        {"s:Bis", "d:2026-12-16 00:56:04", "f:- bold"},
        {"s:Verzeichnis", "s:konfig.vlk, Station \xC3\x9C.pag", "f:- bold"},
        {"s:Programm", "s:ZEV DataLogger 1.3.1", "f:- bold"},
        {"s:Zusammenfassung", "s:" + u.zusammenfassung(), "f:- bold"},
        {"s:Schwaches Signal unter", "n:40", "f:- bold"},
        {"s:Erstellt", "d:2026-12-16 01:02:03", "f:- bold"},
    };
    for (size_t i = 0; i < angaben.size(); ++i)
        EXPECT_EQ(zeilen[info + 2 + i], angaben[i]);
}

TEST_F(ExportTest, AnotherReceiverHeardAddsTheBestReceiverToBothFiles)
{
    u.empfaenger_benennen("Haus A");
    Telegramm t;
    t.adresse = 1000;
    t.rssi = 200;
    // Our own receiver heard this address with signal 0, so 200 makes Haus B the best.
    u.empfangen(t, kNamen[0], "Haus B");
    u.ordnen();
    const std::filesystem::path csv = ordner_ / "liste.csv", xlsx = ordner_ / "liste.xlsx";
    std::ofstream(csv, std::ios::binary) << uebersicht_csv(u);
    ASSERT_TRUE(uebersicht_xlsx_speichern(u, {"ZEV DataLogger 1.3.1", {2026, 12, 16, 1, 2, 3}}, xlsx));
    const auto c = lesen("csv", csv), x = lesen("xlsx", xlsx);
    // The heading ends before the columns of the single receivers; only the best one and its
    // signal are exported.
    ASSERT_EQ(c[0].size(), size_t(Uebersicht::JE_EMPFAENGER));
    EXPECT_EQ(c[0][Uebersicht::BESTER], "Bester Empf\xC3\xA4nger");
    EXPECT_EQ(c[0][Uebersicht::SIGNAL_DORT], "Signal dort");
    // The first row: heard by both, best by Haus B; the second heard by neither.
    EXPECT_EQ(c[1][Uebersicht::BESTER], "Haus B");
    EXPECT_EQ(c[1][Uebersicht::SIGNAL_DORT], "200");
    EXPECT_EQ(c[2][Uebersicht::BESTER], "");
    EXPECT_EQ(x[2][Uebersicht::BESTER], "s:Haus B");
    EXPECT_EQ(x[2][Uebersicht::SIGNAL_DORT], "n:200");
    // Two more columns move the filter's end from J to L.
    EXPECT_EQ(x[1 + 1 + kNamen.size()][1], "A1:L" + std::to_string(kNamen.size() + 1));
}

TEST_F(ExportTest, WorkbookIsAllOrNothing)
{
    // A folder in the target's place cannot be replaced: it stays, and no temporary is left.
    const std::filesystem::path ziel = ordner_ / "besetzt.xlsx";
    std::filesystem::create_directory(ziel);
    EXPECT_FALSE(uebersicht_xlsx_speichern(u, {"ZEV DataLogger 1.3.1", {}}, ziel));
    EXPECT_TRUE(std::filesystem::is_directory(ziel));
    // The one entry is the blocking folder itself; a temporary left beside it would make two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ordner_), {}), 1);
}

TEST(Exportformat, ATypedExtensionDecidesElseTheFilter)
{
    struct Fall {
        const char* name;
        int filter;
        Exportformat format;
        const char* ergebnis;
    } faelle[] = {
        {"liste", 0, Exportformat::XLSX, "liste.xlsx"},
        {"liste", 1, Exportformat::CSV, "liste.csv"},
        {"liste.CSV", 0, Exportformat::CSV, "liste.CSV"},
        {"liste.xlsx", 1, Exportformat::XLSX, "liste.xlsx"},
        {"liste.Xlsx", 1, Exportformat::XLSX, "liste.Xlsx"},
        {"walk.2026", 1, Exportformat::CSV, "walk.2026.csv"},
        {"liste.xlsx.txt", 0, Exportformat::XLSX, "liste.xlsx.txt.xlsx"},
    };
    for (const Fall& f : faelle) {
        // Built anew for each case, because the call appends the extension to the path it is
        // given.
        Pfad pfad = Pfad("ordner") / f.name;
        EXPECT_EQ(exportformat_waehlen(pfad, f.filter), f.format) << f.name;
        EXPECT_EQ(pfad, Pfad("ordner") / f.ergebnis);
    }
}

} // namespace
