/*
 * Builds the form for one record and repeats it until its values are accepted. eintrag_erfragen()
 * keeps the dialog on its stack, shows it modally and hands what werte() reads from the three
 * controls to the caller's callback, whose error text decides whether another round follows.
 * Strings are UTF-8 outside and wxString only within the controls.
 */
#include "app/eintrag_dialog.h"

#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

EintragDialog::EintragDialog(wxWindow* parent, const wxString& titel, bool adresse_fest, const Eintragswerte& werte)
    : wxDialog(parent, wxID_ANY, titel)
{
    wxBoxSizer* spalte = new wxBoxSizer(wxVERTICAL);
    wxFlexGridSizer* raster = new wxFlexGridSizer(2, FromDIP(wxSize(8, 4)));
    raster->AddGrowableCol(1);
    raster->Add(new wxStaticText(this, wxID_ANY, "Name"), wxSizerFlags().CenterVertical());
    WxName = new wxTextCtrl(this, wxID_ANY, wxString::FromUTF8(werte.name), wxDefaultPosition, FromDIP(wxSize(280, -1)));
    raster->Add(WxName, wxSizerFlags(1).Expand());
    // An empty cell fills the first of the two columns, so the hint lands below the field and not
    // below its label.
    raster->AddSpacer(0);
    raster->Add(new wxStaticText(this, wxID_ANY, L"Höchstens 29 Zeichen, nur Zeichen aus Windows-1252."));
    raster->Add(new wxStaticText(this, wxID_ANY, "Adresse"), wxSizerFlags().CenterVertical());
    // Read-only rather than left out: werte() still returns a fixed address with the rest.
    WxAdresse = new wxTextCtrl(this, wxID_ANY, wxString::FromUTF8(werte.adresse), wxDefaultPosition, wxDefaultSize,
                               adresse_fest ? wxTE_READONLY : 0);
    raster->Add(WxAdresse, wxSizerFlags(1).Expand());
    raster->Add(new wxStaticText(this, wxID_ANY, "Maske"), wxSizerFlags().CenterVertical());
    // The spin control keeps the mask within one byte, 0 to 255.
    WxMaske = new wxSpinCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 255, werte.mask);
    raster->Add(WxMaske);
    raster->AddSpacer(0);
    raster->Add(new wxStaticText(this, wxID_ANY, L"127: der Name gilt für jeden Status außer 0 und 128 (die Bits 0 bis 6)."));
    spalte->Add(raster, wxSizerFlags(1).Expand().Border(wxALL, FromDIP(10)));
    spalte->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand().Border(wxALL, FromDIP(8)));
    SetSizerAndFit(spalte);
    WxName->SetFocus();
}

Eintragswerte EintragDialog::werte() const
{
    return {WxName->GetValue().utf8_string(), WxAdresse->GetValue().utf8_string(), WxMaske->GetValue()};
}

bool eintrag_erfragen(wxWindow* parent, const wxString& titel, bool adresse_fest, const Eintragswerte& werte,
                      const std::function<std::string(const Eintragswerte&)>& uebernehmen)
{
    // One dialog for all rounds: its controls hold the typed text between two calls of
    // ShowModal().
    EintragDialog dialog(parent, titel, adresse_fest, werte);
    for (;;) {
        if (dialog.ShowModal() != wxID_OK)
            return false;
        const std::string fehler = uebernehmen(dialog.werte());
        if (fehler.empty())
            return true;
        wxMessageDialog(&dialog, wxString::FromUTF8(fehler), titel, wxOK | wxICON_WARNING).ShowModal();
    }
}
