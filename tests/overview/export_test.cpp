// The exported overview as readers the program did not write see it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/cp1252.h"
#include "overview/uebersicht.h"
#include "overview/uebersicht_csv.h"

namespace {

// Names that a spreadsheet would split, convert or evaluate.
const std::vector<std::string> kNamen = {
    "M\xC3\xBCller, Zi. 7",
    "1,5 OG",
    "Flur; Nord",
    "Schrank 19\"",
    "\"zitiert\"",
    "0815",
    "1E5",
    "12.03.2024",
    "=HYPERLINK(\"http://x\",\"y\")",
    "=cmd|' /C calc'!A0",
    "+49 170",
    "-5",
    "@SUMME(A1)",
    "\tEinzug",
    cp1252_to_utf8("\x80 \x84Zitat\x93 \x96 \x9C \xDF"),
};

// Who would evaluate the name: it arrives with an apostrophe before it.
std::string entschaerft(const std::string& name)
{
    return std::string("=+-@\t\r").find(name[0]) == std::string::npos ? name : "'" + name;
}

std::string hex_lesen(const std::string& feld)
{
    std::string out;
    for (size_t i = 1; i + 1 < feld.size(); i += 2)
        out += char(std::stoi(feld.substr(i, 2), nullptr, 16));
    return out;
}

// The rows as tests/overview/export_lesen.py prints them.
std::vector<std::vector<std::string>> lesen(const char* art, const std::filesystem::path& datei)
{
    const std::string befehl =
        std::string("python3 " ZEV_QUELLE "/tests/overview/export_lesen.py ") + art + " '" + datei.string() + "'";
    std::vector<std::vector<std::string>> zeilen;
    FILE* p = popen(befehl.c_str(), "r");
    if (!p)
        return zeilen;
    std::string zeile;
    for (int c; (c = std::fgetc(p)) != EOF;) {
        if (c != '\n') {
            zeile += char(c);
            continue;
        }
        zeilen.emplace_back();
        size_t start = 0;
        while (start < zeile.size()) {
            size_t ende = zeile.find(' ', start);
            if (ende == std::string::npos)
                ende = zeile.size();
            zeilen.back().push_back(hex_lesen(zeile.substr(start, ende - start)));
            start = ende + 1;
        }
        zeile.clear();
    }
    EXPECT_EQ(pclose(p), 0) << befehl;
    return zeilen;
}

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ordner_ = std::filesystem::temp_directory_path() / ("zev_export_" + std::to_string(getpid()));
        std::filesystem::create_directories(ordner_);
        std::vector<Verzeichniseintrag> eintraege;
        for (size_t i = 0; i < kNamen.size(); ++i)
            eintraege.push_back({kNamen[i], uint32_t(1000 + i)});
        u.verzeichnis_uebernehmen(eintraege);
        // Every other name heard; the first with a low battery.
        for (size_t i = 0; i < kNamen.size(); i += 2)
            u.empfangen({"2026/12/16 00:56:0" + std::to_string(i % 10), kNamen[i], uint32_t(1000 + i),
                         uint8_t(i == 0 ? 0x81 : 1), 1, uint8_t(10 * i)});
        u.ordnen();
    }
    void TearDown() override { std::filesystem::remove_all(ordner_); }

    std::filesystem::path ordner_;
    Uebersicht u;
};

TEST_F(ExportTest, CsvArrivesFieldForField)
{
    const std::filesystem::path datei = ordner_ / "liste.csv";
    std::ofstream(datei, std::ios::binary) << uebersicht_csv(u);
    const auto zeilen = lesen("csv", datei);
    ASSERT_EQ(zeilen.size(), kNamen.size() + 1);
    EXPECT_EQ(zeilen[0], (std::vector<std::string>{"Name", "Adresse", "Telegramme", "Zuletzt", "Lebendmeldung",
                                                   "Signal", "Signal min", "Signal max", "Zustand"}));
    for (size_t i = 0; i < kNamen.size(); ++i) {
        const std::vector<std::string>& z = zeilen[i + 1];
        ASSERT_EQ(z.size(), size_t(Uebersicht::SPALTEN)) << kNamen[i];
        EXPECT_EQ(z[Uebersicht::NAME], entschaerft(kNamen[i]));
        EXPECT_EQ(z[Uebersicht::ADRESSE], std::to_string(1000 + i));
        const bool gehoert = i % 2 == 0;
        EXPECT_EQ(z[Uebersicht::ZULETZT], gehoert ? "2026-12-16 00:56:0" + std::to_string(i % 10) : "");
        EXPECT_EQ(z[Uebersicht::SIGNAL], gehoert ? std::to_string(10 * i) : "");
        EXPECT_EQ(z[Uebersicht::ZUSTAND], i == 0 ? "low batt" : gehoert ? "OK" : "nicht geh\xC3\xB6rt");
    }
}

} // namespace
