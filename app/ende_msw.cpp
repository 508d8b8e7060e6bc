#include "app/ende.h"

#include <wx/app.h>

#include "app/frame.h"

void ende_abfangen()
{
    // Windows has no such signals; the end of the session comes as an event.
    wxTheApp->Bind(wxEVT_END_SESSION, [](wxCloseEvent&) {
        if (auto* frame = wxDynamicCast(wxTheApp->GetTopWindow(), ZEV_DataLoggerFrm))
            frame->beenden();
    });
}
