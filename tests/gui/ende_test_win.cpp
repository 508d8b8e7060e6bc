#include "tests/gui/gui_test.h"

#include "app/ende.h"
#include "app/ids.h"
#include "directory/teilnehmer.h"

namespace {

// The end of the Windows session: like "Nein", without the question, even with unsaved changes.
TEST_F(GuiTest, EndOfSessionEndsWithoutTheQuestion)
{
    schreiben("pager.pag", "Eintrag: Pager 7\t007 000 000 000 127\r\n");
    hidsim::plug();
    starten();
    ende_abfangen();
    wxTEST_DIALOG(menu(ID_MNU_PAG_ADD), DateiDialog(L"Datei öffnen...", pfad("pager.pag")));
    ASSERT_EQ(dataChange, 1);
    wxCloseEvent ende(wxEVT_END_SESSION);
    wxTheApp->ProcessEvent(ende);
    EXPECT_TRUE(warte_bis([&] { return fenster_weg(); })); // any question would fail the test
    EXPECT_FALSE(wxFileExists(pfad("konfig.vlk")));
}

} // namespace
