#include "tests/gui/gui_test.h"

#include <csignal>

#include "app/ende.h"
#include "app/ids.h"
#include "directory/teilnehmer.h"

namespace {

// The system's request to end: like "Nein", without the question, even with unsaved changes.
class EndSignalTest : public GuiTest, public ::testing::WithParamInterface<int> {};

TEST_P(EndSignalTest, EndsWithoutTheQuestion)
{
    schreiben("pager.pag", "Eintrag: Pager 7\t007 000 000 000 127\r\n");
    hidsim::plug();
    starten();
    ende_abfangen();
    wxTEST_DIALOG(menu(ID_MNU_PAG_ADD), DateiDialog(L"Datei öffnen...", pfad("pager.pag")));
    ASSERT_EQ(dataChange, 1);
    ASSERT_EQ(std::raise(GetParam()), 0);
    EXPECT_TRUE(warte_bis([&] { return fenster_weg(); })); // any question would fail the test
    EXPECT_FALSE(wxFileExists(pfad("konfig.vlk")));
}

INSTANTIATE_TEST_SUITE_P(Signal, EndSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                             return info.param == SIGTERM ? "SIGTERM" : info.param == SIGINT ? "SIGINT" : "SIGHUP";
                         });

} // namespace
