/*
 * Ends the running program through the close box and through the menu, and checks what becomes of
 * unsaved changes on the way out. Tests that need a change load a pager file first, which sets
 * dataChange to 1; they then close and list the expected dialogs in the order they must come. The
 * parameter picks just the route, so both routes have to give the same result. A save that is
 * cancelled or fails must leave the window open and the flag set, so that the next attempt asks
 * again.
 */
#include "tests/gui/gui_test.h"

#include "app/ids.h"
#include "tests/common/test_files.h"
#include "directory/teilnehmer.h"

namespace {

const wchar_t* const kFrage = L"Die Konfiguration wurde geändert. Änderungen vor dem schließen speichern?";
const wchar_t* const kTitel = L"vor dem schließen speichern?";

class ClosingTest : public GuiTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        schreiben("pager.pag", "Eintrag: Pager 7\t007 000 000 000 127\r\n");
        starten();
    }
    // The close box, or Datei > "Beenden" when the parameter says so.
    void schliessen()
    {
        if (GetParam())
            menu(ID_MNU_EXIT);
        else
            frame_->Close();
    }
    // Polls rather than looks once, because a closed top-level window is destroyed later from the
    // event loop, not inside Close().
    bool weg() { return warte_bis([&] { return fenster_weg(); }, 2000); }
    void pager_hinzufuegen()
    {
        wxTEST_DIALOG(menu(ID_MNU_PAG_ADD),
                      DateiDialog(L"Datei öffnen...", pfad("pager.pag")));
        ASSERT_EQ(dataChange, 1);
    }
};

TEST_P(ClosingTest, WithoutChangesNoQuestion)
{
    schliessen(); // any question would fail the test
    EXPECT_TRUE(weg());
}

TEST_P(ClosingTest, AnswerNoDiscardsChanges)
{
    pager_hinzufuegen();
    wxTEST_DIALOG(schliessen(), Meldung(kFrage, kTitel, wxID_NO));
    EXPECT_TRUE(weg());
    EXPECT_FALSE(wxFileExists("konfig.vlk"));
}

TEST_P(ClosingTest, AnswerYesSavesAndStays)
{
    pager_hinzufuegen();
    const wxString ziel = pfad("gesichert.vlk");
    wxTEST_DIALOG(schliessen(), Meldung(kFrage, kTitel, wxID_YES), DateiDialog("Datei speichern...", ziel));
    // Events run on for a while, so that a close wrongly queued after the save would show before
    // the next check.
    laufen_lassen(200);
    EXPECT_FALSE(fenster_weg());
    EXPECT_EQ(dataChange, 0);
    EXPECT_EQ(lesen("gesichert.vlk"), "Eintrag: Pager 7\t007 000 000 000 127\r\n");

    schliessen(); // any question would fail the test
    EXPECT_TRUE(weg());
}

TEST_P(ClosingTest, AnswerYesThenCancelAsksAgain)
{
    pager_hinzufuegen();
    wxTEST_DIALOG(schliessen(), Meldung(kFrage, kTitel, wxID_YES),
                  DateiDialog("Datei speichern...", "", wxID_CANCEL));
    laufen_lassen(200);
    EXPECT_FALSE(fenster_weg());
    EXPECT_EQ(dataChange, 1);

    wxTEST_DIALOG(schliessen(), Meldung(kFrage, kTitel, wxID_NO));
    EXPECT_TRUE(weg());
}

TEST_P(ClosingTest, AnswerYesWithFailedSaveAsksAgain)
{
    if (!DateiGrenze::moeglich)
        GTEST_SKIP() << "no file size limit to fill the disk with";
    pager_hinzufuegen();
    {
        // The limit object lives for this block alone, so the second closing below runs without
        // it.
        DateiGrenze voll(0);
        wxTEST_DIALOG(schliessen(), Meldung(kFrage, kTitel, wxID_YES),
                      DateiDialog("Datei speichern...", pfad("neu.vlk")),
                      Meldung("Die Datei konnte nicht geschrieben werden.", "Fehler"));
    }
    EXPECT_FALSE(wxFileExists(pfad("neu.vlk")));
    EXPECT_EQ(dataChange, 1);
    wxTEST_DIALOG(schliessen(), Meldung(kFrage, kTitel, wxID_NO));
    EXPECT_TRUE(weg());
}

INSTANTIATE_TEST_SUITE_P(Route, ClosingTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Beenden" : "CloseBox"; });

} // namespace
