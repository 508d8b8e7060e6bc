#pragma once
// The file a file dialog chose, named exactly as the file system names it.
#include <wx/filedlg.h>

#include "common/datei.h"

// Empty when the dialog chose no file.
Pfad dialog_pfad(wxFileDialog* dialog);
