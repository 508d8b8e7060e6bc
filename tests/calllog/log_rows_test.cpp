/*
 * Checks the LogRows table by writing rows and reading them back as texts. A row starts empty,
 * then takes its content either cell by cell as text or whole as a Telegramm value, whose texts
 * are made when a cell is asked for. Reading goes through cell, cells and red, and through
 * telegrams_from, which hands back the stored values of one address. The tests also hold the table
 * to what must survive an edit: neighbouring cells, other rows, the row count and the colour. The
 * last test covers sichtbarer_anfang, which cuts a cell text down to the start of its first line.
 */
#include "calllog/log_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>
#include <random>

namespace {

using Zeile = std::array<std::string, LogRows::COLS>;

// The row must exist. Mismatches are reported without stopping, so one run shows each wrong column
// of the row.
void erwarte(const LogRows& rows, size_t row, const Zeile& zellen)
{
    for (int c = 0; c < LogRows::COLS; ++c)
        EXPECT_EQ(rows.cell(row, c), zellen[c]) << "row " << row << " column " << c;
}

TEST(LogRows, AppendAddsEmptyUncolouredRows)
{
    LogRows rows;
    EXPECT_EQ(rows.size(), 0u);
    // No argument means one row and 0 adds none, so the count is 1 + 0 + 3 = 4.
    rows.append();
    rows.append(0);
    rows.append(3);
    ASSERT_EQ(rows.size(), 4u);
    for (size_t r = 0; r < rows.size(); ++r) {
        erwarte(rows, r, {"", "", "", ""});
        EXPECT_FALSE(rows.red(r));
    }
}

TEST(LogRows, SetCellReplacesOnlyThatCell)
{
    LogRows rows;
    rows.append(2);
    // The columns are filled in the order 3, 0, 2, 1, so later writes must leave texts on either
    // side of them intact.
    rows.set_cell(0, 3, "ACK");
    rows.set_cell(0, 0, "2024/03/05 14:07:09");
    rows.set_cell(0, 2, "  1234561");
    rows.set_cell(0, 1, "M\xC3\xBCller");
    erwarte(rows, 0, {"2024/03/05 14:07:09", "M\xC3\xBCller", "  1234561", "ACK"});
    // Longer, shorter and empty replacements in the middle and at both ends.
    rows.set_cell(0, 1, "Stationszimmer Nord");
    rows.set_cell(0, 2, "1");
    rows.set_cell(0, 0, "");
    rows.set_cell(0, 3, "ACK Lebendmeldung 10 Min");
    erwarte(rows, 0, {"", "Stationszimmer Nord", "1", "ACK Lebendmeldung 10 Min"});
    erwarte(rows, 1, {"", "", "", ""});
}

TEST(LogRows, CellsHoldAnyBytes)
{
    // Strings with zero bytes are built with an explicit length, because construction from a plain
    // literal would stop at the first zero.
    const std::string faelle[] = {
        std::string("a\0b", 3),
        std::string(1, '\0'),
        std::string(5, '\0'),
        "\"quoted\",comma\r\nline",
        "\xFF\xFE not UTF-8",
        std::string(200000, 'x') + std::string("\0end", 4),
        // Around the longest cells whose lengths the row itself holds.
        std::string(1021, 'y'),
        std::string(1022, 'y'),
        std::string(1023, 'y'),
    };
    for (const auto& text : faelle) {
        LogRows rows;
        rows.append();
        // The extra character gives neighbouring cells different lengths and contents, so a
        // swapped column or a length off by one shows. For the 1023-byte text the lengths are
        // 1023, 1024, 1024 and 1023.
        const Zeile zellen = {text, "1" + text, text + "2", text};
        for (int c = 0; c < LogRows::COLS; ++c)
            rows.set_cell(0, c, zellen[c]);
        erwarte(rows, 0, zellen);
    }
}

TEST(LogRows, MatchesASimpleModelUnderRandomEdits)
{
    // The fixed seed replays the same edits on every run, so a failure can be repeated.
    std::mt19937 rng(1234);
    LogRows rows;
    std::vector<Zeile> modell;
    for (int schritt = 0; schritt < 5000; ++schritt) {
        // An empty model has to grow first, since the remainder by its size below would divide by
        // zero. n can be 0, in which case the next step tries again.
        if (modell.empty() || rng() % 8 == 0) {
            const size_t n = rng() % 3;
            rows.append(n);
            modell.resize(modell.size() + n);
            continue;
        }
        const size_t r = rng() % modell.size();
        const int c = static_cast<int>(rng() % LogRows::COLS);
        // Lengths run from 0 to 39 and the bytes take any value, zero included.
        std::string text(rng() % 40, '\0');
        for (char& ch : text)
            ch = static_cast<char>(rng());
        rows.set_cell(r, c, text);
        modell[r][c] = text;
    }
    // A wrong row count must end the test here, because the loop below reads rows by the model's
    // size.
    ASSERT_EQ(rows.size(), modell.size());
    for (size_t r = 0; r < modell.size(); ++r)
        erwarte(rows, r, modell[r]);
}

TEST(LogRows, RedMarksOnlyItsRow)
{
    LogRows rows;
    rows.append(3);
    // The middle row is coloured so that there is a neighbour on both sides to check.
    rows.set_red(1);
    EXPECT_FALSE(rows.red(0));
    EXPECT_TRUE(rows.red(1));
    EXPECT_FALSE(rows.red(2));
    // Rows appended later start uncoloured.
    rows.append();
    EXPECT_FALSE(rows.red(3));
}

TEST(LogRows, ClearTextsKeepsRowsAndColours)
{
    LogRows rows;
    rows.append(3);
    for (size_t r = 0; r < 3; ++r)
        for (int c = 0; c < LogRows::COLS; ++c)
            rows.set_cell(r, c, "row " + std::to_string(r) + " col " + std::to_string(c));
    rows.set_red(2);
    rows.clear_texts();
    ASSERT_EQ(rows.size(), 3u);
    for (size_t r = 0; r < 3; ++r)
        erwarte(rows, r, {"", "", "", ""});
    EXPECT_FALSE(rows.red(0));
    EXPECT_TRUE(rows.red(2));
    // A cleared row takes new texts like a fresh one.
    rows.set_cell(2, 2, "neu");
    erwarte(rows, 2, {"", "", "neu", ""});
}

TEST(LogRows, TelegramRowsRenderTheirTextsWhenAsked)
{
    LogRows rows;
    rows.append(3);
    rows.set_cell(0, 0, "verbunden");
    Telegramm t;
    t.zeit = 1709647629; // 2024-03-05 14:07:09 UTC
    t.adresse = 123456;
    t.modus = 1;
    // 145 is 128 + 16 + 1. The 128 gives "low batt" and the 16 "Pilotton Ausfall", and either
    // makes the row red without a call to set_red.
    t.status = 145;
    // Names go in as Windows-1252 and come out of the cells as UTF-8, so the single byte FC is
    // expected back as C3 BC.
    t.name = name_nummer("Zimmer M\xFCller");
    rows.set_telegram(1, t);
    Telegramm leise = t;
    leise.status = 1;
    leise.name = NAME_UNBEKANNT;
    rows.set_telegram(2, leise);
    erwarte(rows, 0, {"verbunden", "", "", ""});
    erwarte(rows, 1, {zeitstempel_text(t.zeit), "Zimmer M\xC3\xBCller", "  123456145", "Taster REQ low batt Pilotton Ausfall"});
    erwarte(rows, 2, {zeitstempel_text(t.zeit), "unbekannt", "  1234561", "Taster REQ"});
    EXPECT_EQ(rows.cells(1), zellen_texte(t));
    EXPECT_TRUE(rows.red(1));
    EXPECT_FALSE(rows.red(2));
    for (int c = 0; c < LogRows::COLS; ++c)
        EXPECT_FALSE(rows.cell_empty(1, c));
    // The same name is kept once.
    EXPECT_EQ(name_nummer("Zimmer M\xFCller"), t.name);

    // A cell written into a telegram row keeps the other three texts.
    rows.set_cell(2, 1, "neu");
    erwarte(rows, 2, {zeitstempel_text(t.zeit), "neu", "  1234561", "Taster REQ"});
    EXPECT_TRUE(rows.cell_empty(0, 1));

    rows.clear_texts();
    for (size_t r = 0; r < 3; ++r)
        erwarte(rows, r, {"", "", "", ""});
    // The colour came from the telegram's status, yet it must outlast the telegram itself.
    EXPECT_TRUE(rows.red(1));
    EXPECT_FALSE(rows.red(2));
}

TEST(LogRows, TelegramRowsKeepTheirWholeValue)
{
    // Extremes of every field side by side: the signal strength shares its
    // eight bytes with the time, the address takes all 32 bits.
    struct Fall {
        // The times include one beyond a signed 32-bit value and one below zero, so both the width
        // and the sign must survive the packing.
        time_t zeit;
        uint32_t adresse;
        uint8_t rssi, status;
    } faelle[] = {
        {1709647629, 123456, 0, 1},      {1709647629, 0xFFFFFFFF, 255, 255}, {0, 0, 255, 0},
        {4102444800, 0x00FFFFFF, 1, 128}, {-1, 42, 128, 17},
    };
    LogRows rows;
    // Case i owns three rows: 3i holds the telegram, 3i + 1 a text, and 3i + 2 is never written.
    rows.append(3 * std::size(faelle));
    for (size_t i = 0; i < std::size(faelle); ++i) {
        Telegramm t;
        t.zeit = faelle[i].zeit;
        t.adresse = faelle[i].adresse;
        t.rssi = faelle[i].rssi;
        t.status = faelle[i].status;
        t.modus = uint8_t(i + 160);
        t.name = i == 1 ? name_nummer("Zentrale") : NAME_UNBEKANNT;
        rows.set_telegram(3 * i, t);
        rows.set_cell(3 * i + 1, 0, "Verbunden");
        // Rows of text, written or never written, carry no telegram.
        std::vector<Telegramm> zurueck;
        // The end of the range is exclusive. The case with address 0 matters most here, as an
        // unwritten row must not pass for a telegram from address 0.
        rows.telegrams_from(t.adresse, 3 * i, 3 * i + 3, [&](size_t, const Telegramm& z) { zurueck.push_back(z); });
        ASSERT_EQ(zurueck.size(), 1u) << i;
        EXPECT_EQ(zurueck[0].zeit, t.zeit) << i;
        EXPECT_EQ(zurueck[0].adresse, t.adresse) << i;
        EXPECT_EQ(zurueck[0].rssi, t.rssi) << i;
        EXPECT_EQ(zurueck[0].status, t.status) << i;
        EXPECT_EQ(zurueck[0].modus, t.modus) << i;
        EXPECT_EQ(zurueck[0].name, t.name) << i;
        EXPECT_EQ(rows.cells(3 * i), zellen_texte(t)) << i;
    }
    // A blanked table has none.
    rows.clear_texts();
    size_t uebrig = 0;
    for (const Fall& f : faelle)
        rows.telegrams_from(f.adresse, 0, rows.size(), [&](size_t, const Telegramm&) { ++uebrig; });
    EXPECT_EQ(uebrig, 0u);
}

TEST(LogRows, TelegramsOfAnAddressAreFoundInOrderAcrossChunks)
{
    // Beyond the first block of rows, so the pass crosses into the next.
    const size_t n = 3 * GROSSER_BLOCK / LogRows::row_bytes() / 2;
    LogRows rows;
    rows.append(n);
    std::vector<size_t> erwartet;
    // Only every seventh row gets a telegram. Address 77 falls on the rows also divisible by 3, so
    // on 0, 21, 42 and so on, and 78 on the others.
    for (size_t i = 0; i < n; i += 7) {
        Telegramm t;
        t.adresse = i % 3 == 0 ? 77 : 78;
        // The strength carries the low eight bits of the row number, which lets the callback check
        // that index and value belong together. Row 273 stores 17.
        t.rssi = uint8_t(i);
        rows.set_telegram(i, t);
        if (t.adresse == 77)
            erwartet.push_back(i);
    }
    // A row of text whose length happens to equal the address is no telegram.
    rows.set_cell(1, 0, std::string(77, 'x'));
    std::vector<size_t> gefunden;
    // The end lies five rows past the table, so the pass must stop at the last row by itself.
    rows.telegrams_from(77, 0, n + 5, [&](size_t i, const Telegramm& t) {
        EXPECT_EQ(t.rssi, uint8_t(i));
        gefunden.push_back(i);
    });
    EXPECT_EQ(gefunden, erwartet);
    // A part of the rows gives that part.
    gefunden.clear();
    const size_t mitte = n / 2;
    rows.telegrams_from(77, mitte, n, [&](size_t i, const Telegramm&) { gefunden.push_back(i); });
    ASSERT_FALSE(gefunden.empty());
    // lower_bound needs ascending input, which erwartet is because it was filled in row order. It
    // gives the first expected row at or after the middle.
    EXPECT_EQ(gefunden.front(), *std::lower_bound(erwartet.begin(), erwartet.end(), mitte));
    EXPECT_EQ(gefunden.back(), erwartet.back());
}

TEST(LogRows, VisibleStartIsTheFirstLineCutAtWholeCharacters)
{
    struct Fall {
        std::string text;
        // The limit counts characters, not bytes: 2 characters of "Müller" are 3 bytes.
        size_t zeichen;
        std::string sichtbar;
    } faelle[] = {
        {"", 5, ""},
        {"Taster REQ", 500, "Taster REQ"},
        {"Taster REQ", 6, "Taster"},
        {"Taster REQ", 0, ""},
        {"erste\nzweite", 500, "erste"},
        {"erste\r\nzweite", 500, "erste"},
        {"\rzweite", 500, ""},
        // Umlauts count as one character each and are never split.
        {"M\xC3\xBCller", 2, "M\xC3\xBC"},
        {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 2, "\xE2\x82\xAC\xE2\x82\xAC"},
        {std::string(5000000, 'x') + "\n", 500, std::string(500, 'x')},
        {std::string("a\0b", 3), 500, std::string("a\0b", 3)},
    };
    for (const Fall& f : faelle) {
        // Only the first 40 bytes go into the trace, as one case is five million characters long.
        SCOPED_TRACE(f.text.substr(0, 40));
        EXPECT_EQ(sichtbarer_anfang(f.text, f.zeichen), f.sichtbar);
    }
}

} // namespace
