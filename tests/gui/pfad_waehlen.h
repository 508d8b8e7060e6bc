#pragma once
// Chooses a path in a file dialog that a testing hook answers, as a user would.
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/utils.h>

inline void pfad_waehlen(wxFileDialog* dlg, const wxString& pfad)
{
    // An open dialog never takes a missing file: its path then stays empty.
    // The GTK chooser takes the path asynchronously, and may know the folder from
    // before the file existed: look elsewhere once, then choose again.
    for (int versuch = 0; versuch < 3 && dlg->GetPath() != pfad; ++versuch) {
        if (versuch)
            dlg->SetDirectory("/");
        dlg->SetPath(pfad);
        for (int i = 0; i < 100 && dlg->GetPath() != pfad; ++i) {
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
    }
}
