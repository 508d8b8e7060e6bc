/*
 * Compares the journal the window writes while it runs with the bytes a save of the same rows
 * gives. journal() reads the file back and gespeichert() builds a row's expected bytes from the
 * grid. Rows are queued on their way to the file and closing the window writes the rest, so a test
 * takes the expected text from the grid, closes, and only then compares.
 */
#include "tests/gui/gui_test.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/ids.h"
#include "calllog/journal.h"
#include "calllog/logfile.h"
#include "common/datei.h"
#include "common/textfile.h"
#include "tests/common/test_files.h"

namespace {

namespace fs = std::filesystem;

class JournalGuiTest : public GuiTest {
protected:
    fs::path ordner() const { return daten_ordner() / "journal"; }
    // The one journal the run left, as bytes.
    std::string journal()
    {
        std::string bytes;
        int n = 0;
        // A missing folder throws here and fails the test, so call this only once a journal has
        // been started.
        for (const auto& e : fs::directory_iterator(ordner())) {
            EXPECT_TRUE(ist_journal_name(e.path().filename().string())) << e.path();
            std::ifstream in(e.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            ++n;
        }
        EXPECT_EQ(n, 1);
        return bytes;
    }
    // Row `r` of the table as a save writes it.
    std::string gespeichert(int r)
    {
        std::string bytes;
        textmodus_schreiben(log_record_text({zelle(r, 0), zelle(r, 1), zelle(r, 2), zelle(r, 3)}), bytes);
        return bytes;
    }
};

TEST_F(JournalGuiTest, LiveRowsAsSavedButNotLoadedOnes)
{
    schreiben("konfig.vlk", "Eintrag: Zimmer M\xfcller\t064 226 001 000 001\r\n");
    hidsim::plug();
    starten();
    senden("RX;050;001;064;226;001;000;001");
    senden("RX;050;001;064;226;001;000;129");
    hidsim::unplug();
    // One row from the start, two telegrams and the loss make 4; the new link is the fifth.
    ASSERT_TRUE(warte_bis([&] { return zeilen() == 4; }));
    hidsim::plug();
    ASSERT_TRUE(warte_bis([&] { return zeilen() == 5; }));
    senden("RX;050;001;001;000;000;000;001");
    ASSERT_EQ(zeilen(), 6);
    // Saved before the load blanks these six rows; the file stands for them in the comparison at
    // the end.
    wxTEST_DIALOG(menu(ID_MNU_LOG_SAVE), DateiDialog("Speichern unter...", pfad("live.csv")));

    // Loaded rows are the user's file already; a telegram after them is live again.
    schreiben("alt.csv", "\"a\",\"b\",\"c\",\"d\"\r\"e\",\"f\",\"g\",\"h\"\r");
    wxTEST_DIALOG(menu(ID_MNU_LOG_OPEN), DateiDialog("Choose a file", pfad("alt.csv")));
    // Loading starts in the old last row: the two records take rows 5 and 6, row 7 stays empty,
    // and the next telegram is row 8.
    ASSERT_EQ(zeilen(), 8);
    senden("RX;050;004;064;226;001;000;001");
    ASSERT_EQ(zeilen(), 9);
    const std::string letzte = gespeichert(8);

    ASSERT_TRUE(schliessen_anfragen());
    // The close wrote every queued row.
    EXPECT_EQ(journal(), lesen("live.csv") + letzte);
    // The directory file holds ü as the one byte FC; the log must hold it as UTF-8, C3 BC.
    EXPECT_NE(lesen("live.csv").find("\"Zimmer M\xc3\xbcller\""), std::string::npos);
}

TEST_F(JournalGuiTest, NoSaveOntoTheRunningJournal)
{
    // Replacing the journal's file would leave it writing into one without a name.
    hidsim::plug();
    starten();
    senden("RX;050;001;064;226;001;000;001");
    ASSERT_TRUE(warte_bis([&] { return fs::exists(ordner()) && !fs::is_empty(ordner()); }));
    const fs::path datei = fs::directory_iterator(ordner())->path();
    // The file by its name, and through a link beside the program where links can be made.
    std::vector<wxString> ziele = {wxString::FromUTF8(datei.u8string())};
    std::error_code ec;
    fs::create_symlink(datei, fs::u8path(pfad("link.csv").utf8_string()), ec);
    if (!ec)
        ziele.push_back(pfad("link.csv"));
    // Queued rows may not have reached the file yet, so at the end this is compared only as the
    // journal's beginning.
    const std::string vorher = journal();
    const auto refused = Meldung("Die Datei konnte nicht geschrieben werden.", "Fehler");
    for (const wxString& ziel : ziele) {
        wxTEST_DIALOG(menu(ID_MNU_LOG_SAVE), DateiDialog("Speichern unter...", ziel), refused);
        wxTEST_DIALOG(menu(ID_MNU_CONFIG_SAVE_AS), DateiDialog("Datei speichern...", ziel), refused);
    }
    for (int i = 0; i < 50; ++i)
        senden("RX;050;004;064;226;001;000;001");
    // The start row, the first telegram and 50 more; the refused saves add none.
    ASSERT_EQ(zeilen(), 52);
    std::string erwartet;
    for (int r = 0; r < 52; ++r)
        erwartet += gespeichert(r);
    ASSERT_TRUE(schliessen_anfragen());
    EXPECT_EQ(journal(), erwartet);
    EXPECT_EQ(journal().compare(0, vorher.size(), vorher), 0);
}

TEST_F(JournalGuiTest, TurnedOffLeavesNothing)
{
    umgebung_setzen("ZEV_NO_JOURNAL", "1");
    hidsim::plug();
    starten();
    senden("RX;050;001;064;226;001;000;001");
    ASSERT_TRUE(schliessen_anfragen());
    umgebung_setzen("ZEV_NO_JOURNAL", "");
    // Not even an empty data folder may appear.
    EXPECT_FALSE(fs::exists(daten_ordner()));
}

} // namespace
