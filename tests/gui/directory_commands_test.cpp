/*
 * Runs the menu commands that open, add and save directory files against real files in the test
 * folder, then compares the entry count tn, the flag dataChange and the bytes written. The fixture
 * starts the program with one entry in konfig.vlk, so counts go on from 1. Opening a configuration
 * leaves the flag alone, adding a pager file sets it, and a successful save clears it, while a
 * cancelled or failed save leaves it set. The last test uses the bare GuiTest, since it needs its
 * own start-up file in place before starten().
 */
#include "tests/gui/gui_test.h"

#include <cstdio>

#include "app/ids.h"
#include "tests/common/test_files.h"
#include "directory/teilnehmer.h"

namespace {

const char* const kKonfig = "Eintrag: Taster 1\t001 000 000 000 001\r\n";
const char* const kPager = "Eintrag: Pager 7\t007 000 000 000 127\r\n";

class DirectoryCommandsTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        schreiben("konfig.vlk", kKonfig);
        schreiben("pager.pag", kPager);
        schreiben("leer.pag", "");
        starten();
        ASSERT_EQ(tn, 1u);
    }
};

TEST_F(DirectoryCommandsTest, OpenMergesAndLeavesFlag)
{
    wxTEST_DIALOG(menu(ID_MNU_CONFIG_OPEN), DateiDialog(L"Datei öffnen", pfad("konfig.vlk")));
    EXPECT_EQ(tn, 1u) << "the start-up file again adds nothing";

    schreiben("mehr.vlk", "Eintrag: Taster 2\t002 000 000 000 001\r\n");
    wxTEST_DIALOG(menu(ID_MNU_CONFIG_OPEN), DateiDialog(L"Datei öffnen", pfad("mehr.vlk")));
    EXPECT_EQ(tn, 2u);
    EXPECT_STREQ(teilnehmer[1].name, "Taster 2");
    EXPECT_EQ(dataChange, 0);

    // File names with umlauts open whatever the locale (the tests run under LANG=C).
    schreiben("Müller.vlk", "Eintrag: Taster M\t004 000 000 000 001\r\n");
    wxTEST_DIALOG(menu(ID_MNU_CONFIG_OPEN), DateiDialog(L"Datei öffnen", pfad("Müller.vlk")));
    ASSERT_EQ(tn, 3u);
    EXPECT_STREQ(teilnehmer[2].name, "Taster M");

    schreiben("noch.vlk", "Eintrag: Taster 3\t003 000 000 000 001\r\n");
    // The file exists and holds a new entry, so tn would become 4 if Cancel were ignored.
    wxTEST_DIALOG(menu(ID_MNU_CONFIG_OPEN), DateiDialog(L"Datei öffnen", pfad("noch.vlk"), wxID_CANCEL));
    EXPECT_EQ(tn, 3u);
}

TEST_F(DirectoryCommandsTest, PagerFileSetsFlagOnlyWhenOpened)
{
    // The rows share one running program, so their order matters: the first three must leave tn at
    // 1, and pager.pag is cancelled before it is accepted so that its entry is still new in the
    // last row, giving 2.
    struct Fall {
        const char* datei;
        int antwort;
        uint32_t tn;
        uint8_t flag;
    } faelle[] = {
        {"pager.pag", wxID_CANCEL, 1, 0},
        {"fehlt.pag", wxID_OK, 1, 0},
        {"leer.pag", wxID_OK, 1, 1}, // even a file that adds nothing
        {"pager.pag", wxID_OK, 2, 1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.datei);
        // Cleared each round, or the 1 left by leer.pag would hide whether the last row sets the
        // flag itself.
        dataChange = 0;
        wxTEST_DIALOG(menu(ID_MNU_PAG_ADD), DateiDialog(L"Datei öffnen...", pfad(f.datei), f.antwort));
        EXPECT_EQ(tn, f.tn);
        EXPECT_EQ(dataChange, f.flag);
    }
}

TEST_F(DirectoryCommandsTest, SaveWritesIntoStartFolderAndClearsFlag)
{
    wxTEST_DIALOG(menu(ID_MNU_PAG_ADD), DateiDialog(L"Datei öffnen...", pfad("pager.pag")));
    ASSERT_EQ(dataChange, 1);
    // A dialog used in another folder must not move where "Speichern" writes.
    ASSERT_EQ(wxMkdir(pfad("anders")), true);
    // Empty, so opening it adds no entry and the saved file still holds just the two known lines.
    schreiben("anders/x.vlk", "");
    wxTEST_DIALOG(menu(ID_MNU_CONFIG_OPEN), DateiDialog(L"Datei öffnen", pfad("anders/x.vlk")));

    menu(ID_MNU_CONFIG_SAVE);
    EXPECT_EQ(lesen("konfig.vlk"), std::string(kKonfig) + kPager);
    EXPECT_EQ(lesen("anders/konfig.vlk"), "");
    EXPECT_EQ(dataChange, 0);
}

TEST_F(DirectoryCommandsTest, SaveAsOffersKonfigVlkEveryTime)
{
    wxTEST_DIALOG(menu(ID_MNU_PAG_ADD), DateiDialog(L"Datei öffnen...", pfad("pager.pag")));
    for (const char* ziel : {"erste.vlk", "zweite.vlk"}) {
        SCOPED_TRACE(ziel);
        dataChange = 1;
        // Receives the name the dialog proposes; in the second round a remembered erste.vlk would
        // show here.
        wxString angeboten;
        wxTEST_DIALOG(menu(ID_MNU_CONFIG_SAVE_AS),
                      DateiDialog("Datei speichern...", pfad(ziel), wxID_OK, &angeboten));
        EXPECT_EQ(angeboten, "konfig.vlk");
        EXPECT_EQ(lesen(ziel), std::string(kKonfig) + kPager);
        EXPECT_EQ(dataChange, 0);
    }
    dataChange = 1;
    wxTEST_DIALOG(menu(ID_MNU_CONFIG_SAVE_AS), DateiDialog("Datei speichern...", pfad("dritte.vlk"), wxID_CANCEL));
    EXPECT_EQ(dataChange, 1);
    EXPECT_FALSE(wxFileExists(pfad("dritte.vlk")));
}

TEST_F(DirectoryCommandsTest, FailedSaveKeepsOldFileAndFlag)
{
    wxTEST_DIALOG(menu(ID_MNU_PAG_ADD), DateiDialog(L"Datei öffnen...", pfad("pager.pag")));

    // The fixed name fails when konfig.vlk cannot be replaced.
    ASSERT_TRUE(std::filesystem::remove(datei("konfig.vlk")));
    ASSERT_TRUE(wxMkdir(pfad("konfig.vlk")));
    // With a file inside, the folder can be neither overwritten by a file nor removed as an empty
    // one, so the save fails for root too.
    schreiben("konfig.vlk/inhalt", "x");
    wxTEST_DIALOG(menu(ID_MNU_CONFIG_SAVE), Meldung("Die Datei konnte nicht geschrieben werden.", "Fehler"));
    EXPECT_EQ(dataChange, 1);
    EXPECT_EQ(lesen("konfig.vlk/inhalt"), "x");

    if (!DateiGrenze::moeglich)
        GTEST_SKIP() << "no file size limit to fill the disk with";
    // A full disk stops any writer, root included.
    {
        DateiGrenze voll(0);
        wxTEST_DIALOG(menu(ID_MNU_CONFIG_SAVE_AS), DateiDialog("Datei speichern...", pfad("neu.vlk")),
                      Meldung("Die Datei konnte nicht geschrieben werden.", "Fehler"));
    }
    EXPECT_EQ(dataChange, 1);
    EXPECT_FALSE(wxFileExists(pfad("neu.vlk")));
}

TEST_F(GuiTest, FullDirectoryIsToldOnceAfterLoading)
{
    std::string datei;
    for (int i = 0; i < 1030; ++i) {
        char zeile[64];
        // The first address part counts from 0 to 255 and carries into the second, so all 1030
        // addresses differ: i = 1029 gives 005 004. With 1024 places, 6 entries are left over.
        std::snprintf(zeile, sizeof zeile, "Eintrag: Taster %d\t%03d %03d 000 000 001\r\n", i, i % 256, i / 256);
        datei += zeile;
    }
    schreiben("konfig.vlk", datei);
    wxTEST_DIALOG(starten(),
                  Meldung(L"Das Teilnehmerverzeichnis ist voll (1024 Einträge). 6 Einträge wurden nicht übernommen.",
                          "Hinweis"));
    EXPECT_EQ(tn, 1024u);

    // Merging the same file again stores nothing new and tells the same.
    wxTEST_DIALOG(menu(ID_MNU_CONFIG_OPEN),
                  DateiDialog(L"Datei öffnen", pfad("konfig.vlk")),
                  Meldung(L"Das Teilnehmerverzeichnis ist voll (1024 Einträge). 6 Einträge wurden nicht übernommen.",
                          "Hinweis"));
    EXPECT_EQ(tn, 1024u);
}

} // namespace
