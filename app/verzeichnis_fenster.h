#pragma once
// Ansicht > Teilnehmerverzeichnis...: every record of the participant table,
// searched and sorted, added, changed and removed. The rules live in
// directory/; closing the window only hides it.
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>

#include "directory/verzeichnisansicht.h"

class Fensterplatz;
class ZEV_DataLoggerFrm;

class VerzeichnisListe : public wxListCtrl {
public:
    VerzeichnisListe(wxWindow* parent, const Verzeichnisansicht& ansicht);

private:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

    const Verzeichnisansicht& ansicht_;
    mutable wxItemAttr gekuerzt_;
};

class VerzeichnisFenster : public wxFrame {
public:
    explicit VerzeichnisFenster(ZEV_DataLoggerFrm* haupt);
    ~VerzeichnisFenster() override;

    void zeigen();
    // Shows the table as it is now.
    void folgen();

    // The record of the selected row, or -1.
    long gewaehlt() const;
    void waehlen(uint32_t eintrag);

    void hinzufuegen();
    void aendern();
    void entfernen();

    wxStaticText* WxZusammenfassung = nullptr;
    wxTextCtrl* WxSuche = nullptr;
    VerzeichnisListe* WxListe = nullptr;
    wxButton* WxHinzufuegen = nullptr;
    wxButton* WxAendern = nullptr;
    wxButton* WxEntfernen = nullptr;
    wxButton* WxSpeichern = nullptr;
    wxButton* WxSpeichernUnter = nullptr;

private:
    void OnClose(wxCloseEvent& event);

    ZEV_DataLoggerFrm* haupt_;
    Verzeichnisansicht ansicht_;
    std::unique_ptr<Fensterplatz> platz_;
};
