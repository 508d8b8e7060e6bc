#pragma once
// The one message for a file that could not be written, for the main window
// and the windows that save files of their own.
#include <wx/msgdlg.h>

#include "common/programm.h"

inline void schreibfehler_melden(wxWindow* parent)
{
    wxMessageDialog(parent, "Die Datei konnte nicht geschrieben werden.", FEHLER_TITEL, wxOK).ShowModal();
}
