#include "app/dialog_pfad.h"

#include "app/datei_pfad.h"

Pfad dialog_pfad(wxFileDialog* dialog)
{
    // Windows names are wide characters, which GetPath() holds unchanged.
    return datei_pfad(dialog->GetPath());
}

Pfad dialog_waehlen(wxFileDialog* dialog)
{
    return dialog->ShowModal() == wxID_OK ? dialog_pfad(dialog) : Pfad();
}
