// Runs the GUI tests inside a real toolkit application.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/wx.h>

#include "app/toolkit_texte.h"

namespace {

// Last line of defence: a modal dialog no expectation took fails the test and
// is answered with Cancel, so a headless run never hangs.
class UnexpectedDialogHook : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        ADD_FAILURE() << "unexpected modal dialog: " << dialog->GetTitle().utf8_string();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (at build time) needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    // Start-up errors go to stderr; a log window would wait for a user.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // Connecting to the display has been seen to fail once in a long run: try again, and say so.
    bool bereit = false;
    for (int versuch = 1; versuch <= 3 && !bereit; ++versuch) {
        wxApp::SetInstance(new wxApp);
        bereit = wxEntryStart(argc, argv);
        if (!bereit) {
            // The toolkit made its stock lists before it found no display and
            // leaves them; the next attempt makes new ones.
            wxDeleteStockLists();
            wxDELETE(wxTheColourDatabase);
            std::fprintf(stderr, "toolkit start failed (attempt %d, DISPLAY=%s)\n", versuch,
                         std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
            wxMilliSleep(500);
        }
    }
    if (!bereit)
        return 1;
    // From here on the toolkit's own log window again, which the dialog hooks catch.
    delete wxLog::SetActiveTarget(nullptr);
    // The toolkit's texts as the program has them.
    toolkit_texte_deutsch();
    UnexpectedDialogHook hook;
    hook.Register();
    int result;
    {
        // Active, as the program's main loop is: on Windows wxYield dispatches the
        // system's messages (the reconnect timer's among them) only through it.
        wxGUIEventLoop loop;
        wxEventLoopActivator aktiv(&loop);
        result = RUN_ALL_TESTS();
    }
    hook.Unregister();
    wxEntryCleanup();
    return result;
}
