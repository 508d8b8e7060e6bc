#pragma once
// The inspection's dialogs: "Neue Prüfung" asks for the site's, the
// customer's and the inspector's data; "Urteil setzen" for a participant's
// verdict by hand with its remark; "Prüfungen" lists the site's inspections.
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <vector>

#include "archiv/archiv.h"
#include "pruefung/pruefung.h"

class PruefungDialog : public wxDialog {
public:
    // Offers `angebot` (the last inspection's data, the next date already moved on).
    PruefungDialog(wxWindow* parent, const Pruefdaten& angebot);
    // What was typed (UTF-8); the date as "JJJJ-MM-TT", "" when it is none.
    Pruefdaten daten() const;

    wxTextCtrl *WxObjektName = nullptr, *WxObjektAdresse = nullptr, *WxAuftraggeber = nullptr;
    wxTextCtrl *WxPrueferName = nullptr, *WxPrueferFirma = nullptr, *WxPrueferQualifikation = nullptr;
    wxComboBox* WxArt = nullptr;
    wxTextCtrl *WxGrundlage = nullptr, *WxNaechste = nullptr;
};

class HandurteilDialog : public wxDialog {
public:
    // For the participant `name`, offering the verdict that counts now and its remark.
    HandurteilDialog(wxWindow* parent, const wxString& name, Urteil urteil, const std::string& bemerkung);
    Urteil urteil() const { return Urteil(WxUrteil->GetSelection()); }
    std::string bemerkung() const { return WxBemerkung->GetValue().utf8_string(); }

    wxChoice* WxUrteil = nullptr;  // in the order of Urteil
    wxTextCtrl* WxBemerkung = nullptr;
};

class PruefungenDialog : public wxDialog {
public:
    // The site's inspections, the newest first; `laufend` is the one that runs, with its verdict so far.
    PruefungenDialog(wxWindow* parent, const std::vector<Pruefungseintrag>& liste, int64_t laufend,
                     const std::string& urteil_laufend);
    wxListCtrl* WxListe = nullptr;
};
