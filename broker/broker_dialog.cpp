#include "broker/broker_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "broker/passwort.h"
#include "common/programm.h"

namespace {

// The fields as the store and the dialog name them (the password's key is the
// one earlier versions kept it under; it lives elsewhere now).
struct Feld {
    const char* schluessel;
    const wchar_t* beschriftung;
    // A pointer to member, so the same table row serves any BrokerEinstellungen object through
    // `e.*f.wert`.
    std::string BrokerEinstellungen::*wert;
};
// A new text setting needs only a row here to be loaded, saved and shown. Changing a key orphans
// the value users have stored under the old one.
const Feld FELDER[] = {
    {"URL", L"Broker (mqtts://Rechner:Port)", &BrokerEinstellungen::url},
    {"Benutzer", L"Benutzer", &BrokerEinstellungen::benutzer},
    {"Passwort", L"Passwort", &BrokerEinstellungen::passwort},
    {"CA", L"CA-Datei (leer: die des Systems)", &BrokerEinstellungen::ca_datei},
    {"Standort", L"Standort", &BrokerEinstellungen::standort},
    {"Empfaenger", L"Empfänger", &BrokerEinstellungen::empfaenger},
    {"Folgen", L"Empfänger folgen (durch Kommas getrennt)", &BrokerEinstellungen::folgen},
};

// Where earlier versions kept the password in the clear: read until the next
// save moves it into the protected store.
const char* const PASSWORT_KLAR = "/Broker/Passwort";

} // namespace

void broker_einstellungen_laden(wxConfigBase& c, BrokerEinstellungen& e)
{
    for (const Feld& f : FELDER)
        e.*f.wert = c.Read(wxString("/Broker/") + f.schluessel, wxString()).ToStdString(wxConvUTF8);
    if (std::optional<std::string> geschuetzt = passwort_holen())
        e.passwort = *geschuetzt;
    e.an = c.ReadBool("/Broker/An", false);
    e.unverschluesselt_erlaubt = c.ReadBool("/Broker/Unverschluesselt", false);
    e.homeassistant = c.ReadBool("/Broker/HomeAssistant", false);
}

void broker_einstellungen_speichern(wxConfigBase& c, const BrokerEinstellungen& e)
{
    for (const Feld& f : FELDER)
        if (f.wert != &BrokerEinstellungen::passwort)
            c.Write(wxString("/Broker/") + f.schluessel, wxString::FromUTF8(e.*f.wert));
    // Never in the clear: without a protected store it is kept for this run only.
    if (!passwort_ablegen(e.passwort))
        std::fprintf(stderr, ZEV_PROGRAMM ": das Broker-Passwort konnte nicht geschützt abgelegt werden und gilt "
                             "nur bis zum Ende des Programms\n");
    c.DeleteEntry(PASSWORT_KLAR);
    c.Write("/Broker/An", e.an);
    c.Write("/Broker/Unverschluesselt", e.unverschluesselt_erlaubt);
    c.Write("/Broker/HomeAssistant", e.homeassistant);
    c.Flush();
}

bool broker_dialog(wxWindow* parent, BrokerEinstellungen& e)
{
    wxDialog dialog(parent, wxID_ANY, "Broker");
    wxBoxSizer* spalte = new wxBoxSizer(wxVERTICAL);
    wxCheckBox* an = new wxCheckBox(&dialog, wxID_ANY, L"Telegramme an den Broker senden");
    an->SetValue(e.an);
    // Sizes meant at 96 dpi, grown with the display's scaling.
    const int rand = dialog.FromDIP(8);
    spalte->Add(an, 0, wxALL, rand);
    wxFlexGridSizer* raster = new wxFlexGridSizer(2, dialog.FromDIP(wxSize(8, 4)));
    raster->AddGrowableCol(1);
    std::vector<wxTextCtrl*> felder;
    for (const Feld& f : FELDER) {
        raster->Add(new wxStaticText(&dialog, wxID_ANY, f.beschriftung), 0, wxALIGN_CENTER_VERTICAL);
        const long stil = f.wert == &BrokerEinstellungen::passwort ? wxTE_PASSWORD : 0;
        wxTextCtrl* feld = new wxTextCtrl(&dialog, wxID_ANY, wxString::FromUTF8(e.*f.wert), wxDefaultPosition,
                                          dialog.FromDIP(wxSize(320, -1)), stil);
        felder.push_back(feld);
        if (f.wert != &BrokerEinstellungen::ca_datei) {
            raster->Add(feld, 1, wxEXPAND);
            continue;
        }
        // The CA file chosen from the disk, or typed; with its button as wide
        // as the other fields, so that the dialog fits a laptop's screen.
        wxButton* waehlen = new wxButton(&dialog, wxID_ANY, "Durchsuchen...");
        feld->SetInitialSize(wxSize(
            std::max(dialog.FromDIP(120), dialog.FromDIP(320 - 4) - waehlen->GetBestSize().x), -1));
        waehlen->Bind(wxEVT_BUTTON, [&dialog, feld](wxCommandEvent&) {
            wxFileDialog datei(&dialog, L"CA-Datei", "", feld->GetValue(),
                               L"Zertifikate (*.crt;*.pem)|*.crt;*.pem|Alle Dateien|*",
                               wxFD_OPEN | wxFD_FILE_MUST_EXIST);
            // The path the user chose; empty (GTK without an existing file) counts as Cancel.
            if (datei.ShowModal() == wxID_OK && !datei.GetPath().empty())
                feld->SetValue(datei.GetPath());
        });
        wxBoxSizer* zeile = new wxBoxSizer(wxHORIZONTAL);
        zeile->Add(feld, 1, wxALIGN_CENTER_VERTICAL);
        zeile->Add(waehlen, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, dialog.FromDIP(4));
        raster->Add(zeile, 1, wxEXPAND);
    }
    spalte->Add(raster, 1, wxEXPAND | wxLEFT | wxRIGHT, rand);
    wxCheckBox* unverschluesselt =
        new wxCheckBox(&dialog, wxID_ANY, L"Unverschlüsselt (mqtt://) auch zu anderen Rechnern erlauben");
    unverschluesselt->SetValue(e.unverschluesselt_erlaubt);
    spalte->Add(unverschluesselt, 0, wxLEFT | wxRIGHT | wxTOP, rand);
    spalte->Add(new wxStaticText(&dialog, wxID_ANY,
                                 L"Warnung: unverschlüsselt kann jeder im Netz Passwort und Telegramme mitlesen."),
                0, wxALL, rand);
    // One program per site: the one whose view holds the others' too.
    wxCheckBox* homeassistant = new wxCheckBox(&dialog, wxID_ANY, "Home Assistant");
    homeassistant->SetValue(e.homeassistant);
    spalte->Add(homeassistant, 0, wxLEFT | wxRIGHT, rand);
    spalte->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, rand);
    dialog.SetSizerAndFit(spalte);

    for (;;) {
        if (dialog.ShowModal() != wxID_OK)
            return false;
        BrokerEinstellungen neu = e;
        for (size_t i = 0; i < felder.size(); ++i)
            neu.*FELDER[i].wert = felder[i]->GetValue().ToStdString(wxConvUTF8);
        neu.an = an->GetValue();
        neu.unverschluesselt_erlaubt = unverschluesselt->GetValue();
        neu.homeassistant = homeassistant->GetValue();
        std::string fehler;
        // Names that cannot form a topic are refused also while publishing is off.
        if (!namen_pruefen(neu, fehler) || (neu.an && !broker_adresse(neu, fehler))) {
            wxMessageDialog(&dialog, wxString::FromUTF8(fehler), FEHLER_TITEL, wxOK).ShowModal();
            continue;
        }
        e = neu;
        return true;
    }
}
