/*
 * Checks the directory from single inputs up to the list on screen: names and addresses, edits of
 * the table, saving and loading, then search and sorting. Apart from the two input checks, the
 * tests work on the one global table, which the fixture empties before each of them. Names go into
 * the edit functions and files as Windows-1252, while messages and the view's texts are UTF-8. An
 * edit answers with an empty string on success and otherwise with the message.
 */
#include "directory/verzeichnis.h"

#include <cstdio>
#include <functional>

#include "directory/directory_file.h"
#include "directory/verzeichnisansicht.h"
#include "tests/common/test_files.h"
#include "tests/directory/table_fixture.h"

namespace {

// Exactly 29 characters, 26 letters and 3 digits, the longest name that is taken whole. Tests
// append to it to go over the limit by a known number.
const std::string k29 = "abcdefghijklmnopqrstuvwxyz012";

TEST(Name, TakesWindows1252OfAtMost29Characters)
{
    // Some literals are split after a hex escape because a following letter such as c would be
    // read as one more hex digit.
    struct Fall {
        const char* was;
        std::string utf8;
        std::string cp1252;  // empty: refused
        std::string fehler;
    } const faelle[] = {
        {"umlaut", "Zimmer M\xC3\xBCller", "Zimmer M\xFCller", ""},
        {"euro and S caron lie in 0x80 to 0x9F", "\xE2\x82\xAC \xC5\xA0", "\x80 \x8A", ""},
        {"blanks kept where they are", " A ", " A ", ""},
        {"a question mark is one", "?", "?", ""},
        {"29 characters", k29, k29, ""},
        {"29 with umlauts, one byte each", std::string(28, 'x') + "\xC3\xA4", std::string(28, 'x') + "\xE4", ""},
        {"30 characters", k29 + "3", "", "Der Name hat 30 Zeichen; erlaubt sind h\xC3\xB6" "chstens 29."},
        {"empty", "", "", "Der Name ist leer."},
        {"blanks only", "   ", "", "Der Name ist leer."},
        {"a character Windows-1252 lacks", "Zimmer \xCE\xA9", "",
         "Das Zeichen \xE2\x80\x9E\xCE\xA9\xE2\x80\x9C gibt es in Windows-1252 nicht; die Namen im Verzeichnis sind "
         "Windows-1252."},
        {"TAB", "A\tB", "", "Der Name darf keine Tabulatoren, Zeilenumbr\xC3\xBC" "che oder Steuerzeichen enthalten."},
        {"line end", "A\r\n", "", "Der Name darf keine Tabulatoren, Zeilenumbr\xC3\xBC" "che oder Steuerzeichen enthalten."},
        {"0x1A, which ends a file", "A\x1a", "",
         "Der Name darf keine Tabulatoren, Zeilenumbr\xC3\xBC" "che oder Steuerzeichen enthalten."},
        {"a byte Windows-1252 leaves undefined", "A\xC2\x81", "",
         "Der Name darf keine Tabulatoren, Zeilenumbr\xC3\xBC" "che oder Steuerzeichen enthalten."},
        {"not UTF-8", "A\xFC", "", "Der Name ist kein g\xC3\xBCltiger Text."},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        // The limit counts characters, not UTF-8 bytes: 28 x and one umlaut are 30 bytes of input,
        // but 29 characters, and pass.
        const Namenspruefung p = name_pruefen(f.utf8);
        EXPECT_EQ(p.cp1252, f.cp1252);
        EXPECT_EQ(p.fehler, f.fehler);
    }
}

TEST(Address, IsADecimalNumberOf32Bits)
{
    struct Fall {
        std::string text;
        bool ok;
        uint32_t adresse;
    } const faelle[] = {
        {"318999", true, 318999}, {" 5 ", true, 5}, {"0", true, 0}, {"4294967295", true, 4294967295u},
        {"4294967296", false, 0}, {"99999999999", false, 0}, {"-1", false, 0}, {"", false, 0},
        {"12a", false, 0}, {"0x10", false, 0}, {"1 2", false, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.text);
        const Adresspruefung p = adresse_pruefen(f.text);
        // A refused text also gives the address 0, which is a valid address itself, so only fehler
        // tells the two apart. The largest number taken is 4294967295, one below 2 to the power of
        // 32.
        EXPECT_EQ(p.fehler.empty(), f.ok);
        EXPECT_EQ(p.adresse, f.adresse);
    }
}

class Edits : public TableTest {
protected:
    // googletest builds a new fixture object for each test, so each one has its own folder,
    // removed when the object is destroyed.
    TempOrdner ordner;
};

// 0x0401_E2_40 = 67232320: the bytes 064 226 001 004, lowest first.
constexpr uint32_t kAdresse = 0x0401E240;

TEST_F(Edits, FollowTheRulesOfTheFile)
{
    // The message names the record that already holds the address and mask, here in UTF-8 although
    // the table stores the umlaut as the single byte FC.
    const std::string doppelt = "Die Adresse 67232320 mit der Maske 1 steht schon im Verzeichnis: "
                                "\xE2\x80\x9EZimmer M\xC3\xBCller\xE2\x80\x9C.";
    // The steps build on each other: each starts from the table the one before left, so their
    // order cannot be changed without changing danach.
    struct Schritt {
        const char* was;
        // A callable, so that the edit runs in the loop below and not while the array is being
        // built.
        std::function<std::string()> tun;
        std::string fehler;
        std::vector<Eintrag> danach;
    } const schritte[] = {
        {"add", [] { return eintrag_anlegen("Zimmer M\xfcller", kAdresse, 1); }, "",
         {{"Zimmer M\xfcller", 64, 226, 1, 4, 1}}},
        {"the same address and mask again", [] { return eintrag_anlegen("Bad", kAdresse, 1); }, doppelt,
         {{"Zimmer M\xfcller", 64, 226, 1, 4, 1}}},
        {"the same address under another mask", [] { return eintrag_anlegen("Bad", kAdresse, 2); }, "",
         {{"Zimmer M\xfcller", 64, 226, 1, 4, 1}, {"Bad", 64, 226, 1, 4, 2}}},
        {"a mask without bits 0 to 6", [] { return eintrag_anlegen("Flur", 5, 128); },
         "Mit der Maske 128 gilt der Name f\xC3\xBCr keinen Status; 127 gilt f\xC3\xBCr jeden.",
         {{"Zimmer M\xfcller", 64, 226, 1, 4, 1}, {"Bad", 64, 226, 1, 4, 2}}},
        {"add a third", [] { return eintrag_anlegen("Flur", 5, 127); }, "",
         {{"Zimmer M\xfcller", 64, 226, 1, 4, 1}, {"Bad", 64, 226, 1, 4, 2}, {"Flur", 5, 0, 0, 0, 127}}},
        {"rename", [] { return eintrag_aendern(1, "K\xfc" "che", 2); }, "",
         {{"Zimmer M\xfcller", 64, 226, 1, 4, 1}, {"K\xfc" "che", 64, 226, 1, 4, 2}, {"Flur", 5, 0, 0, 0, 127}}},
        {"a mask another record of the address has", [] { return eintrag_aendern(1, "K\xfc" "che", 1); }, doppelt,
         {{"Zimmer M\xfcller", 64, 226, 1, 4, 1}, {"K\xfc" "che", 64, 226, 1, 4, 2}, {"Flur", 5, 0, 0, 0, 127}}},
        {"another mask", [] { return eintrag_aendern(1, "K\xfc" "che", 6); }, "",
         {{"Zimmer M\xfcller", 64, 226, 1, 4, 1}, {"K\xfc" "che", 64, 226, 1, 4, 6}, {"Flur", 5, 0, 0, 0, 127}}},
        {"remove the first: the others move up, the last place is zero",
         [] {
             // The removal has no message to compare, so the step supplies the empty string that
             // stands for success.
             eintrag_entfernen(0);
             return std::string();
         },
         "", {{"K\xfc" "che", 64, 226, 1, 4, 6}, {"Flur", 5, 0, 0, 0, 127}}},
        {"the removed one's address and mask are free again", [] { return eintrag_anlegen("Neu", kAdresse, 1); }, "",
         {{"K\xfc" "che", 64, 226, 1, 4, 6}, {"Flur", 5, 0, 0, 0, 127}, {"Neu", 64, 226, 1, 4, 1}}},
    };
    for (const Schritt& s : schritte) {
        SCOPED_TRACE(s.was);
        dataChange = 0;
        EXPECT_EQ(s.tun(), s.fehler);
        EXPECT_EQ(tabelle(), s.danach);
        // A successful edit sets dataChange to 1 and a refused one leaves it at 0; the reset
        // before each step keeps an earlier success from hiding a missing mark.
        EXPECT_EQ(dataChange, s.fehler.empty() ? 1 : 0);
    }
    // The lookup sees every change at once.
    EXPECT_STREQ(teilnehmer_suchen(64, 226, 1, 4, 1), "Neu");
    // The mask works bit by bit. This record has mask 6, bits 1 and 2, so asking with 2 finds it.
    // Asking with 1 above passes it over, since 6 & 1 is 0, and reaches the later record of the
    // same address. Likewise 64 is one of the bits in 127.
    EXPECT_STREQ(teilnehmer_suchen(64, 226, 1, 4, 2), "K\xfc" "che");
    EXPECT_STREQ(teilnehmer_suchen(5, 0, 0, 0, 64), "Flur");
}

TEST_F(Edits, ARecordLoadedWithAMaskThatFindsNothingMayBeRenamed)
{
    // Inserted directly, because eintrag_anlegen refuses a mask that has none of the bits 0 to 6.
    // Renaming with the mask unchanged must still work.
    hinzufuegen({"Alt", 1, 0, 0, 0, 0});
    EXPECT_EQ(eintrag_aendern(0, "Neu", 0), "");
    EXPECT_EQ(tabelle(), (std::vector<Eintrag>{{"Neu", 1, 0, 0, 0, 0}}));
}

TEST_F(Edits, AFullTableTakesNoMore)
{
    // The addresses run from 0 to 1023, so no pair of address and mask repeats and only the
    // table's size can stop the next one, whose address 5000 is new too.
    for (uint32_t i = 0; i < TEILNEHMER_MAX; ++i)
        ASSERT_EQ(eintrag_anlegen("N" + std::to_string(i), i, 1), "");
    EXPECT_EQ(eintrag_anlegen("Mehr", 5000, 1), "Das Teilnehmerverzeichnis ist voll (1024 Eintr\xC3\xA4ge).");
    EXPECT_EQ(tn, TEILNEHMER_MAX);
    // Freeing the last place is enough: the next record lands at index 1023 again.
    eintrag_entfernen(TEILNEHMER_MAX - 1);
    EXPECT_EQ(eintrag_anlegen("Mehr", 5000, 1), "");
    EXPECT_STREQ(teilnehmer[TEILNEHMER_MAX - 1].name, "Mehr");
    // Called for its own checks on terminators and zeroed places; the result is not needed.
    tabelle();
}

TEST_F(Edits, SavedAndLoadedBackByteForByte)
{
    hinzufuegen({"Zimmer 1", 1, 0, 0, 0, 1});
    hinzufuegen({"weg", 2, 0, 0, 0, 1});
    ASSERT_EQ(eintrag_anlegen(k29, 0xFFFFFFFF, 255), "");
    ASSERT_EQ(eintrag_anlegen(" \x80 Caf\xe9", kAdresse, 127), "");
    ASSERT_EQ(eintrag_aendern(0, "Zimmer 1a", 3), "");
    eintrag_entfernen(1);
    // One line for each record, ended by CR LF: the name, a TAB, then the four address bytes,
    // lowest first, and the mask, each as three decimal digits.
    const std::string erwartet = "Eintrag: Zimmer 1a\t001 000 000 000 003\r\n"
                                 "Eintrag: " + k29 + "\t255 255 255 255 255\r\n"
                                 "Eintrag:  \x80 Caf\xe9\t064 226 001 004 127\r\n";
    ASSERT_TRUE(eintraege_speichern(ordner / "k.vlk"));
    EXPECT_EQ(bytes_lesen(ordner / "k.vlk"), erwartet);

    const std::vector<Eintrag> vorher = tabelle();
    // Loading adds to what is there and skips pairs already present, so without emptying the table
    // the comparison below would pass even if nothing was read.
    SetUp();
    ASSERT_TRUE(eintraege_laden(ordner / "k.vlk"));
    EXPECT_EQ(tabelle(), vorher);
    ASSERT_TRUE(eintraege_speichern(ordner / "wieder.vlk"));
    EXPECT_EQ(bytes_lesen(ordner / "wieder.vlk"), erwartet);
}

TEST_F(Edits, LoadingCountsAndMarksTheNamesCut)
{
    bytes_schreiben(ordner / "lang.vlk", "Eintrag: " + k29 + "34567\t001 000 000 000 001\r\n"
                                         "Eintrag: kurz\t002 000 000 000 001\r\n"
                                         // the same values again: not stored, so not cut
                                         "Eintrag: " + k29 + "XYZ\t001 000 000 000 001\r\n"
                                         "Eintrag: " + k29 + "3\t003 000 000 000 001\r\n");
    // Both start at 7 to show that the call sets them itself, also when the result is 0.
    unsigned nicht = 7, gekuerzt = 7;
    ASSERT_TRUE(eintraege_laden(ordner / "lang.vlk", &nicht, &gekuerzt));
    // Four lines, three stored, two of them cut. The third line has another name but the address
    // and mask of the first, so it is dropped, and it counts neither as cut nor as not taken.
    EXPECT_EQ(gekuerzt, 2u);
    EXPECT_EQ(nicht, 0u);
    ASSERT_EQ(tn, 3u);
    EXPECT_EQ(teilnehmer_herkunft[0].datei, "lang.vlk");
    // The length the name had in the file, 29 + 5 = 34 here; 0 means the name was not cut.
    EXPECT_EQ(teilnehmer_herkunft[0].laenge, 34);
    EXPECT_EQ(teilnehmer_herkunft[1].laenge, 0);
    EXPECT_EQ(teilnehmer_herkunft[2].laenge, 30);
    // A second merge cuts nothing new.
    ASSERT_TRUE(eintraege_laden(ordner / "lang.vlk", &nicht, &gekuerzt));
    EXPECT_EQ(gekuerzt, 0u);

    // A new name takes the mark away; only the mask changed keeps it. Removing moves it with its record.
    ASSERT_EQ(eintrag_aendern(2, k29, 3), "");
    // k29 is the name as stored after the cut, so this edit changed nothing but the mask.
    EXPECT_EQ(teilnehmer_herkunft[2].laenge, 30);
    ASSERT_EQ(eintrag_aendern(2, "neu", 3), "");
    EXPECT_EQ(teilnehmer_herkunft[2].laenge, 0);
    eintrag_entfernen(1);
    EXPECT_EQ(teilnehmer_herkunft[0].laenge, 34);
    // The former record 2 now stands here. Its new name cleared the length but not the file it
    // came from, and the place it left has no origin any more.
    EXPECT_EQ(teilnehmer_herkunft[1].datei, "lang.vlk");
    EXPECT_EQ(teilnehmer_herkunft[2].datei, "");
}

TEST_F(Edits, TheListSearchesAndSorts)
{
    bytes_schreiben(ordner / "haus.vlk", "Eintrag: Zimmer M\xfcller\t064 226 001 000 001\r\n"
                                         "Eintrag: " + k29 + "XY\t005 000 000 000 001\r\n");
    ASSERT_TRUE(eintraege_laden(ordner / "haus.vlk"));
    ASSERT_EQ(eintrag_anlegen("B\xdcRO", 300, 127), "");
    Verzeichnisansicht v;
    // ordnen runs before the lines are read, so that a new sort column or search text takes
    // effect.
    const auto namen = [&v] {
        v.ordnen();
        std::vector<std::string> out;
        for (size_t z = 0; z < v.zeilen(); ++z)
            out.push_back(v.text(z, Verzeichnisansicht::NAME));
        return out;
    };
    const std::string mueller = "Zimmer M\xC3\xBCller", buero = "B\xC3\x9CRO";
    EXPECT_EQ(namen(), (std::vector<std::string>{mueller, k29, buero}));
    v.ordnen();
    // 64 + 226 * 256 + 1 * 65536 = 123456.
    EXPECT_EQ(v.text(0, Verzeichnisansicht::ADRESSE), "123456");
    EXPECT_EQ(v.text(0, Verzeichnisansicht::BYTES), "064 226 001 000 001");
    EXPECT_EQ(v.text(0, Verzeichnisansicht::MASKE), "1");
    EXPECT_EQ(v.text(0, Verzeichnisansicht::DATEI), "haus.vlk");
    EXPECT_EQ(v.text(2, Verzeichnisansicht::DATEI), "im Programm hinzugef\xC3\xBCgt");
    EXPECT_EQ(v.text(1, Verzeichnisansicht::HINWEIS), "gek\xC3\xBCrzt, in der Datei 31 Zeichen");
    EXPECT_TRUE(v.gekuerzt(1));
    EXPECT_FALSE(v.gekuerzt(0));
    EXPECT_EQ(v.zusammenfassung(),
              "3 von 1024 Eintr\xC3\xA4gen \xC2\xB7 1 Name beim Laden auf 29 Zeichen gek\xC3\xBCrzt (markiert)");

    // Numbers sort by value (300 before 123456), text by its bytes; again reverses.
    v.sortieren_nach(Verzeichnisansicht::ADRESSE);
    EXPECT_EQ(namen(), (std::vector<std::string>{k29, buero, mueller}));
    v.sortieren_nach(Verzeichnisansicht::ADRESSE);
    EXPECT_EQ(namen(), (std::vector<std::string>{mueller, buero, k29}));
    v.sortieren_nach(Verzeichnisansicht::NAME);
    // Choosing another column starts ascending again. By bytes, capitals come before small
    // letters: B, Z, a.
    EXPECT_EQ(namen(), (std::vector<std::string>{buero, mueller, k29}));

    struct Suche {
        const char* text;
        std::vector<std::string> namen;
    } const suchen[] = {
        {"m\xC3\xBCLLER", {mueller}},             // either case, umlauts too
        {"b\xC3\xBCro", {buero}},
        {"123456", {mueller}},                    // the address
        {"005 000", {k29}},                       // the file's bytes
        {"haus.vlk", {mueller, k29}},             // the file
        {"gek\xC3\xBCrzt", {k29}},                // the mark
        {"nirgends", {}},
    };
    for (const Suche& s : suchen) {
        SCOPED_TRACE(s.text);
        v.suchen(s.text);
        // The hits keep the order by name set above, which is why the search for the file gives
        // the capital Z before the small a.
        EXPECT_EQ(namen(), s.namen);
    }
    v.suchen("haus");
    v.ordnen();
    // Record 2 was added in the program and has no file, so the search leaves it out; for a record
    // not shown, zeile_von gives the number of lines.
    EXPECT_EQ(v.zeile_von(2), v.zeilen());
    EXPECT_EQ(v.zusammenfassung(), "3 von 1024 Eintr\xC3\xA4gen \xC2\xB7 2 gefunden \xC2\xB7 1 Name beim Laden auf 29 "
                                   "Zeichen gek\xC3\xBCrzt (markiert)");
}

} // namespace
