#pragma once
// The dialog for one directory record: its name, address and mask. Naming an
// unknown sender from the overview and the directory window's "Hinzufügen..."
// and "Ändern..." show it.
#include <wx/dialog.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>

// What the dialog shows and the user typed (UTF-8).
struct Eintragswerte {
    std::string name;
    std::string adresse;
    int mask = 127;
};

class EintragDialog : public wxDialog {
public:
    // With `adresse_fest` the address is shown and cannot be changed.
    EintragDialog(wxWindow* parent, const wxString& titel, bool adresse_fest, const Eintragswerte& werte);
    Eintragswerte werte() const;

    wxTextCtrl* WxName = nullptr;
    wxTextCtrl* WxAdresse = nullptr;
    wxSpinCtrl* WxMaske = nullptr;
};

// Shows the dialog until `uebernehmen` takes its values (it answers empty) or
// the user cancels; a refusal is told in a message and the dialog comes back
// with what the user typed. True when taken.
bool eintrag_erfragen(wxWindow* parent, const wxString& titel, bool adresse_fest, const Eintragswerte& werte,
                      const std::function<std::string(const Eintragswerte&)>& uebernehmen);
