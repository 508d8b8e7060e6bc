/*
 * Checks loading and saving of the directory file against the global table. Loader tests write
 * chosen bytes to a file, load it and compare the table and, where asked for, the count of entries
 * left out; writer tests fill the table, save it and compare the file's bytes. Loading merges into
 * whatever the table holds, so a test resets it where old records would blur the result.
 */
#include "directory/directory_file.h"

#include <cstdio>

#include "tests/common/test_files.h"
#include "tests/directory/table_fixture.h"

namespace {

using namespace std::string_literals;

class DirectoryFile : public TableTest {
protected:
    // Loads a file holding exactly these bytes.
    bool laden(const std::string& bytes, unsigned* nicht_uebernommen = nullptr)
    {
        bytes_schreiben(ordner / "t.vlk", bytes);
        return eintraege_laden(ordner / "t.vlk", nicht_uebernommen);
    }

    TempOrdner ordner;
};

const std::string kZeile = "Eintrag: Anna\t001 002 003 004 005";
const Eintrag kAnna{"Anna", 1, 2, 3, 4, 5};
// 29 bytes, the longest name the loader keeps.
const std::string k29 = "abcdefghijklmnopqrstuvwxyz012";

// After the TAB the five values are read three characters wide at columns 0, 4, 8, 12 and 16. The
// text "1 2 3 4 5" thus falls into "1 2", "3 4" and "5", which read as 1, 3 and 5, and the two
// missing fields give 0. Values keep their low 8 bits: 300 - 256 = 44, 999 - 768 = 231, and -1
// becomes 255.
TEST_F(DirectoryFile, ReaderLines)
{
    // In the case with 0x1A inside a line the literal is split in two, because the hex escape
    // would otherwise swallow the digits 003 behind it.
    struct Fall {
        const char* was;
        // A std::string and not a char pointer, because some cases hold zero bytes; their literals
        // carry the s suffix, without which the text would stop at the first zero.
        std::string datei;
        std::vector<Eintrag> erwartet;
    } const faelle[] = {
        {"CR LF", kZeile + "\r\n", {kAnna}},
        {"LF alone", kZeile + "\n", {kAnna}},
        {"last line without line end", "x\r\n" + kZeile, {kAnna}},
        {"a file of one line without end", kZeile, {kAnna}},
        {"other lines and empty lines", "[Liste]\r\n\r\n" + kZeile + "\r\n\r\n", {kAnna}},
        {"numbers past column 19 ignored", kZeile + " 999\n", {kAnna}},
        {"tag after text: name starts after the first blank",
         "xx Eintrag: Anna\t001 002 003 004 005\n", {{"Eintrag: Anna", 1, 2, 3, 4, 5}}},
        {"leading blank: name starts with the tag",
         " Eintrag: Anna\t001 002 003 004 005\n", {{"Eintrag: Anna", 1, 2, 3, 4, 5}}},
        {"no blank before the TAB: first blank is among the numbers",
         "Eintrag:Anna\t001 002 003 004 005\n", {{"002 003 004 005", 1, 2, 3, 4, 5}}},
        {"tag in small letters", "eintrag: Anna\t001 002 003 004 005\n", {}},
        {"tag with nothing after it", "Eintrag: \nEintrag:\n", {}},
        {"empty name before the TAB", "Eintrag: \t001 002 003 004 005\n", {}},
        {"missing TAB: all after the blank, values 0", "Eintrag: Anna 001\n",
         {{"Anna 001", 0, 0, 0, 0, 0}}},
        {"short number text", "Eintrag: A\t1\nEintrag: B\t001 02\n",
         {{"A", 1, 0, 0, 0, 0}, {"B", 1, 2, 0, 0, 0}}},
        {"non-digit fields as atoi reads them", "Eintrag: A\tabc 0x1 +12 -1   7\n",
         {{"A", 0, 0, 12, 255, 7}}},
        {"leading blanks in a field", "Eintrag: A\t  9  10 \t 2 ---\n", {{"A", 9, 10, 2, 0, 0}}},
        {"300, 999 and -1 wrap to 8 bits", "Eintrag: A\t300 999 -1  000 001\n",
         {{"A", 44, 231, 255, 0, 1}}},
        {"numbers without leading zeros cut at fixed columns", "Eintrag: A\t1 2 3 4 5\n",
         {{"A", 1, 3, 5, 0, 0}}},
        {"0x1A ends the file", kZeile + "\r\n\x1a" + "Eintrag: B\t009 009 009 009 009\r\n",
         {kAnna}},
        {"0x1A inside a line ends it there", "Eintrag: A\t001 002\x1a" "003 004 005\r\n",
         {{"A", 1, 2, 0, 0, 0}}},
        {"duplicate by all five values keeps the first name",
         kZeile + "\nEintrag: Berta\t001 002 003 004 005\nEintrag: Carl\t001 002 003 004 006\n",
         {kAnna, {"Carl", 1, 2, 3, 4, 6}}},
        {"duplicate written differently", kZeile + "\nEintrag: Berta\t1   2   3   4   5\n",
         {kAnna}},
        {"same name, other values", kZeile + "\nEintrag: Anna\t001 002 003 004 000\n",
         {kAnna, {"Anna", 1, 2, 3, 4, 0}}},
        {"name of 29 bytes kept", "Eintrag: " + k29 + "\t001 002 003 004 005\n",
         {{k29, 1, 2, 3, 4, 5}}},
        {"longer name cut to 29 bytes", "Eintrag: " + k29 + "XYZ\t001 002 003 004 005\n",
         {{k29, 1, 2, 3, 4, 5}}},
        {"Windows-1252 bytes kept", "Eintrag: M\xfcller \x80\t001 002 003 004 005\n",
         {{"M\xfcller \x80", 1, 2, 3, 4, 5}}},
        {"zero byte ends the line", "Eintrag: A\0B\t001 002 003 004 005\n"s,
         {{"A", 0, 0, 0, 0, 0}}},
        {"zero byte before the name", "Eintrag: \0B\t001 002 003 004 005\n"s,
         {}},
        {"zero byte before the tag", "\0Eintrag: B\t001\n"s, {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        // Without this reset the records of one case would still be there for the next.
        SetUp();
        // A value no case expects, so the 0 below proves that the loader sets the count.
        unsigned nicht = 77;
        ASSERT_TRUE(laden(f.datei, &nicht));
        EXPECT_EQ(tabelle(), f.erwartet);
        EXPECT_EQ(nicht, 0u);
    }
}

TEST_F(DirectoryFile, MissingFileLeavesTable)
{
    hinzufuegen(kAnna);
    unsigned nicht = 77;
    EXPECT_FALSE(eintraege_laden(ordner / "fehlt.vlk", &nicht));
    EXPECT_EQ(tabelle(), std::vector<Eintrag>{kAnna});
    // A failed load sets the count to 0 as well.
    EXPECT_EQ(nicht, 0u);
}

// Zentrale has the same five values as Anna, so Anna is a duplicate although the names differ.
// Berta differs in the mask alone and is added. The second load finds both present and changes
// nothing.
TEST_F(DirectoryFile, MergeAppendsAndSkipsWhatIsThere)
{
    hinzufuegen({"Zentrale", 1, 2, 3, 4, 5});
    const std::string datei = kZeile + "\nEintrag: Berta\t001 002 003 004 006\n";
    ASSERT_TRUE(laden(datei));
    ASSERT_TRUE(laden(datei));
    EXPECT_EQ(tabelle(), (std::vector<Eintrag>{{"Zentrale", 1, 2, 3, 4, 5},
                                               {"Berta", 1, 2, 3, 4, 6}}));
}

// One line per entry, all values distinct: entry i has address i / 256, i % 256.
std::string eintraege(unsigned von, unsigned bis)
{
    std::string text;
    char zeile[64];
    // bis is excluded: eintraege(5, 6) gives just N5. Entry 1029 gets the address bytes 4 and 5,
    // as 4 * 256 + 5 = 1029.
    for (unsigned i = von; i < bis; ++i) {
        std::snprintf(zeile, sizeof zeile, "Eintrag: N%u\t%03u %03u 000 000 001\r\n", i,
                      i / 256, i % 256);
        text += zeile;
    }
    return text;
}

TEST_F(DirectoryFile, FullTableCountsWhatWasLeftOut)
{
    // 1030 distinct entries, then a duplicate of a stored one, a repeat of a
    // left-out one and a line that is not an entry: six were left out.
    const std::string datei = eintraege(0, 1030) + eintraege(5, 6) + eintraege(1029, 1030)
        + "Eintrag: \t001\r\n";
    unsigned nicht = 0;
    ASSERT_TRUE(laden(datei, &nicht));
    EXPECT_EQ(tn, TEILNEHMER_MAX);
    EXPECT_EQ(nicht, 6u);
    // Entries 0 to 1023 fit and 1024 to 1029 do not. The last one stored has 1023 = 3 * 256 + 255.
    EXPECT_STREQ(teilnehmer[1023].name, "N1023");
    EXPECT_EQ(teilnehmer[1023].adr0, 3);
    EXPECT_EQ(teilnehmer[1023].adr1, 255);

    // A second merge into the full table counts only its new entries.
    ASSERT_TRUE(laden(eintraege(1000, 1040), &nicht));
    // 1000 to 1023 are stored already, so 1024 to 1039 are left out. The result is 16 and not 22,
    // because each load starts its count anew.
    EXPECT_EQ(nicht, 16u);
    EXPECT_EQ(tn, TEILNEHMER_MAX);
    ASSERT_TRUE(laden(eintraege(1000, 1024)));  // optional count left out
    // Called for its checks alone, here that every stored name ends in a zero byte.
    tabelle();
}

TEST_F(DirectoryFile, WriterBytes)
{
    hinzufuegen(kAnna);
    // 7 bytes plus 22 make a name of the full 29, and the values show the padding to three digits.
    hinzufuegen({"M\xfcller " + k29.substr(0, 22), 255, 0, 10, 100, 127});
    ASSERT_TRUE(eintraege_speichern(ordner / "k.vlk"));
    EXPECT_EQ(bytes_lesen(ordner / "k.vlk"),
              "Eintrag: Anna\t001 002 003 004 005\r\n"
              "Eintrag: M\xfcller abcdefghijklmnopqrstuv\t255 000 010 100 127\r\n");
}

TEST_F(DirectoryFile, EmptyTableWritesEmptyFile)
{
    // The old content shows that saving replaces a file even when there is nothing to write.
    bytes_schreiben(ordner / "k.vlk", kZeile + "\r\n");
    ASSERT_TRUE(eintraege_speichern(ordner / "k.vlk"));
    EXPECT_EQ(bytes_lesen(ordner / "k.vlk"), "");
}

TEST_F(DirectoryFile, RoundTripKeepsRecordsAndOrder)
{
    // The last three differ only in the mask, which is enough to keep them from being dropped as
    // duplicates.
    const std::vector<Eintrag> eintraege = {
        {"Zimmer 12", 0, 0, 0, 0, 0},
        {"  zwei Blanks", 255, 255, 255, 255, 255},
        {"Eintrag: im Namen", 1, 2, 3, 4, 0x80},
        {k29, 7, 7, 7, 7, 1},
        {"\xc4rztin \x80", 7, 7, 7, 7, 2},
        {"Anna", 7, 7, 7, 7, 3},
    };
    for (const Eintrag& e : eintraege)
        hinzufuegen(e);
    ASSERT_TRUE(eintraege_speichern(ordner / "k.vlk"));
    // Emptied first, or the comparison would hold even if the load read nothing.
    SetUp();
    ASSERT_TRUE(eintraege_laden(ordner / "k.vlk"));
    EXPECT_EQ(tabelle(), eintraege);
}

} // namespace
