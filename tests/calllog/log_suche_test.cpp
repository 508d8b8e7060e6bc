#include "calllog/log_suche.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calllog/logfile.h"
#include "calllog/namen.h"

namespace {

constexpr time_t T0 = 1772000000;

std::vector<size_t> alle_treffer(const LogRows& rows, Suchkriterien k)
{
    LogSuche suche(std::move(k));
    while (!suche.fertig(rows))
        suche.weiter(rows, 3);
    std::vector<size_t> out;
    for (size_t i = 0; i < suche.anzahl(); ++i)
        out.push_back(suche.zeile(i));
    return out;
}

// A search text, whether it is the whole cell, and the rows it finds.
struct Fall {
    const char* text;
    bool ganz;
    std::vector<size_t> treffer;
};

Suchkriterien text(const std::string& t, bool ganz = false)
{
    Suchkriterien k;
    k.text = t;
    k.ganze_zelle = ganz;
    return k;
}

void telegramm_anhaengen(LogRows& rows, const char* name_cp1252, uint32_t adresse, uint8_t modus, uint8_t status,
                         time_t zeit = T0)
{
    Telegramm t;
    t.zeit = zeit;
    t.adresse = adresse;
    t.modus = modus;
    t.status = status;
    t.name = name_nummer(name_cp1252);
    rows.append();
    rows.set_telegram(rows.size() - 1, t);
}

// Live rows of senders whose names trip a naive search: umlauts in
// Windows-1252, quotes, commas, one name the start of another.
class Live : public ::testing::Test {
protected:
    void SetUp() override
    {
        telegramm_anhaengen(rows, "Zimmer M\xfcller", 123456, 1, 1);         // 0
        telegramm_anhaengen(rows, "M\xdcLLER, Zi. 7", 7, 4, 1);              // 1
        telegramm_anhaengen(rows, "Schrank 19\"", 328489, 1, 129);          // 2
        telegramm_anhaengen(rows, "Zimmer 1", 1001, 160, 1);                // 3
        telegramm_anhaengen(rows, "Zimmer 10", 1010, 161, 2);               // 4
        telegramm_anhaengen(rows, "\x8cuvre \x8a\x9e", 99, 1, 16 | 1);      // 5 Œuvre Šž
        telegramm_anhaengen(rows, nullptr, 3284891, 1, 0);                  // 6 unbekannt, power-on
    }
    LogRows rows;
};

TEST_F(Live, TextIsFoundInNameAddressOrCallTypeWhateverItsCase)
{
    const Fall faelle[] = {
        {"müller", false, {0, 1}},
        {"MÜLLER", false, {0, 1}},
        {"Müll", false, {0, 1}},
        {"ü", false, {0, 1}},
        {"mueller", false, {}},
        {", zi. 7", false, {1}},
        {"19\"", false, {2}},
        {"\"", false, {2}},
        {"zimmer 1", false, {3, 4}},
        {"Zimmer 1", true, {3}},
        {"zimmer 10", true, {4}},
        {"œUVRE šŽ", false, {5}},
        {"ŒUVRE ŠŽ", true, {5}},
        {"unbekannt", false, {6}},
        // The address cell: the address with the status glued behind it.
        {"123456", false, {0}},
        {"1234561", true, {0}},
        {"123456", true, {}},
        {"3284891", false, {2, 6}},
        {"  328489129", true, {2}},
        {"7", true, {}},
        {"71", true, {1}},
        // The call type with its flags.
        {"ack", false, {1, 4}},
        {"ACK", true, {1}},
        {"lebendmeldung", false, {3, 4}},
        {"ack lebendmeldung 10 min", true, {4}},
        {"low batt", false, {2}},
        {"pilotton", false, {5}},
        {"POR", false, {6}},
        {"nichts dergleichen", false, {}},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(alle_treffer(rows, text(f.text, f.ganz)), f.treffer) << f.text << (f.ganz ? " (whole cell)" : "");
}

TEST_F(Live, RedRowsAndTimeSpanNarrowTheHits)
{
    Suchkriterien rote;
    rote.nur_rote = true;
    EXPECT_EQ(alle_treffer(rows, rote), (std::vector<size_t>{2, 5}));
    rote.text = "schrank";
    EXPECT_EQ(alle_treffer(rows, rote), (std::vector<size_t>{2}));

    // An hour later, and later again; the span holds both its ends.
    telegramm_anhaengen(rows, "Zimmer 1", 1001, 1, 1, T0 + 3600);
    telegramm_anhaengen(rows, "Zimmer 1", 1001, 1, 1, T0 + 7200);
    Suchkriterien spanne = text("zimmer 1", true);
    spanne.von = zeitstempel_text(T0 + 3600);
    EXPECT_EQ(alle_treffer(rows, spanne), (std::vector<size_t>{7, 8}));
    spanne.bis = zeitstempel_text(T0 + 3600);
    EXPECT_EQ(alle_treffer(rows, spanne), (std::vector<size_t>{7}));
    spanne.von.reset();
    EXPECT_EQ(alle_treffer(rows, spanne), (std::vector<size_t>{3, 7}));
    spanne.bis = zeitstempel_text(T0 - 1);
    EXPECT_EQ(alle_treffer(rows, spanne), (std::vector<size_t>{}));
    // The span alone: every row in it.
    Suchkriterien nur_zeit;
    nur_zeit.von = zeitstempel_text(T0 + 1);
    EXPECT_EQ(alle_treffer(rows, nur_zeit), (std::vector<size_t>{7, 8}));
}

TEST_F(Live, RowsAppendedDuringTheSearchJoinItsHits)
{
    LogSuche suche(text("zimmer"));
    EXPECT_EQ(suche.weiter(rows, 4), 4u);
    EXPECT_EQ(suche.anzahl(), 2u);
    EXPECT_FALSE(suche.fertig(rows));
    // Telegrams keep arriving while it looks at the rest.
    telegramm_anhaengen(rows, "Zimmer 2", 2, 1, 1);
    telegramm_anhaengen(rows, "Flur", 3, 1, 1);
    while (!suche.fertig(rows))
        suche.weiter(rows, 2);
    EXPECT_EQ(suche.gelesen(), 9u);
    ASSERT_EQ(suche.anzahl(), 4u);
    EXPECT_EQ(suche.zeile(3), 7u);
    telegramm_anhaengen(rows, "Zimmer 3", 4, 1, 1);
    EXPECT_FALSE(suche.fertig(rows));
    EXPECT_EQ(suche.weiter(rows, 100), 1u);
    EXPECT_EQ(suche.anzahl(), 5u);

    // Stepping from a row: the hits below and above it.
    EXPECT_EQ(suche.nach(0), 1u);
    EXPECT_EQ(suche.nach(3), 2u);
    EXPECT_EQ(suche.nach(9), std::nullopt);
    EXPECT_EQ(suche.vor(4), 1u);
    EXPECT_EQ(suche.vor(0), std::nullopt);
    EXPECT_EQ(suche.vor(100), 4u);
    EXPECT_EQ(suche.bei(7), 3u);
    EXPECT_EQ(suche.bei(8), std::nullopt);

    // A log loaded blanks the table: what was found is gone and the search starts over.
    const uint64_t vorher = suche.neu_begonnen();
    rows.clear_texts();
    rows.set_cells(0, {"2026/02/25 10:00:00", "Zimmer 4", "       51", "Taster REQ"});
    suche.weiter(rows, 100);
    EXPECT_NE(suche.neu_begonnen(), vorher);
    ASSERT_EQ(suche.anzahl(), 1u);
    EXPECT_EQ(suche.zeile(0), 0u);
}

// Rows loaded from a log file keep their text: records with doubled quotes,
// commas inside a cell, UTF-8, connection rows, and the empty row after them.
TEST(LogSucheGeladen, FindsLoadedRowsByTheirTexts)
{
    const std::string datei = "\"2026/02/25 10:00:00\",\"Zimmer M\xc3\xbc" "ller\",\"  1234561\",\"Taster REQ\"\r"
                              "\"2026/02/25 10:00:05\",\"Schrank 19\"\"\",\"  3284891\",\"Taster REQ low batt\"\r"
                              "\"2026/02/25 11:30:00\",\"M\xc3\x9cLLER, Zi. 7\",\"       71\",\"ACK\"\r"
                              "\"Verbunden\",\"\",\"\",\"\"\r"
                              "\"2026/02/25 12:00:00\",\"Zimmer 1\",\"     10011\",\"Taster Lebendmeldung\"\r";
    const std::filesystem::path pfad =
        std::filesystem::path(::testing::TempDir()) / ("zev_suche_" + std::to_string(getpid()) + ".csv");
    std::ofstream(pfad, std::ios::binary) << datei;
    // As Datei > Öffnen fills the table: each record the last row, then an empty one behind it.
    LogRows rows;
    rows.append();
    ASSERT_TRUE(log_laden(pfad, [&](LogRecord&& r) {
        rows.set_cells(rows.size() - 1, r);
        rows.append();
    }));
    std::filesystem::remove(pfad);
    ASSERT_EQ(rows.size(), 6u);
    const Fall faelle[] = {
        {"müller", false, {0, 2}},
        {"schrank 19\"", true, {1}},
        {"19\",", false, {}},
        {", zi", false, {2}},
        {"1234561", true, {0}},
        {"low batt", false, {1}},
        {"ack", true, {2}},
        {"verbunden", false, {}},  // the first cell is the time, not searched
        {"zimmer 1", true, {4}},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(alle_treffer(rows, text(f.text, f.ganz)), f.treffer) << f.text;

    // The time span compares the loaded time stamps; rows without one are outside any span.
    Suchkriterien spanne;
    spanne.von = "2026/02/25 10:00:05";
    spanne.bis = "2026/02/25 11:59:59";
    EXPECT_EQ(alle_treffer(rows, spanne), (std::vector<size_t>{1, 2}));
    spanne.text = "müller";
    EXPECT_EQ(alle_treffer(rows, spanne), (std::vector<size_t>{2}));
    // Loaded rows are not coloured.
    Suchkriterien rote;
    rote.nur_rote = true;
    EXPECT_EQ(alle_treffer(rows, rote), (std::vector<size_t>{}));
}

TEST(LogSucheZeit, TimesAsUsersTypeThem)
{
    const struct {
        const char* eingabe;
        std::optional<std::string> von, bis;
    } faelle[] = {
        {"2026/02/25", "2026/02/25 00:00:00", "2026/02/25 23:59:59"},
        {"25.02.2026", "2026/02/25 00:00:00", "2026/02/25 23:59:59"},
        {" 2026/02/25 14:07 ", "2026/02/25 14:07:00", "2026/02/25 14:07:59"},
        {"25.02.2026 14:07:09", "2026/02/25 14:07:09", "2026/02/25 14:07:09"},
        {"2024/02/29", "2024/02/29 00:00:00", "2024/02/29 23:59:59"},
        {"2026/02/29", std::nullopt, std::nullopt},
        {"2026/13/01", std::nullopt, std::nullopt},
        {"2026/02/25 24:00", std::nullopt, std::nullopt},
        {"2026/02/25 14:60", std::nullopt, std::nullopt},
        {"2026/02/25 14", std::nullopt, std::nullopt},
        {"2026/02/25 14:07:09x", std::nullopt, std::nullopt},
        {"1999/12/31", std::nullopt, std::nullopt},
        {"2256/01/01", std::nullopt, std::nullopt},
        {"gestern", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(zeitpunkt_lesen(f.eingabe, false), f.von) << f.eingabe;
        EXPECT_EQ(zeitpunkt_lesen(f.eingabe, true), f.bis) << f.eingabe;
    }
}

TEST(LogSucheKlein, LettersOfBothCodePagesFold)
{
    EXPECT_EQ(klein("ÄÖÜ äöü ß ẞ ÀÉÎÕ Ÿ Œ Š Ž ΑΩ АЯ Ё"), "äöü äöü ß ß àéîõ ÿ œ š ž αω ая ё");
    // Bytes that are no UTF-8 stay as they are.
    EXPECT_EQ(klein("A\xfc" "B\xc3"), "a\xfc" "b\xc3");
}

} // namespace
