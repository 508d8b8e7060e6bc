#include "app/ende.h"

#include <csignal>

#include <wx/app.h>

#include "app/frame.h"

namespace {

const int SIGNALE[] = {SIGTERM, SIGINT, SIGHUP};

// Runs in the event loop, not in the signal handler: the toolkit's own
// handler only notes the signal and wakes the loop through a pipe.
void signal_erhalten(int)
{
    // A second signal while closing ends the program at once.
    for (int s : SIGNALE)
        std::signal(s, SIG_DFL);
    if (auto* frame = wxDynamicCast(wxTheApp->GetTopWindow(), ZEV_DataLoggerFrm))
        frame->beenden();
    // No window event is being handled, so nothing else would wake the idle
    // processing that deletes the window and ends the program.
    wxWakeUpIdle();
}

} // namespace

void ende_abfangen()
{
    for (int s : SIGNALE)
        wxTheApp->SetSignalHandler(s, signal_erhalten);
}
