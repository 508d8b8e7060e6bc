#pragma once
// The file a file dialog chose, named exactly as the file system names it.
#include <wx/filedlg.h>

#include "common/datei.h"

// Empty when the dialog chose no file.
Pfad dialog_pfad(wxFileDialog* dialog);

// Shows the dialog modally; the file chosen, or empty when it was cancelled.
// A name the file system cannot hold is handed back too, so that the save
// fails as any other and says so.
Pfad dialog_waehlen(wxFileDialog* dialog);
