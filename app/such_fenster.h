#pragma once
// Ansicht > Suchen...: the criteria, the hits with their count, and the way
// to them in the main window's table. The search looks at the table in
// slices on this thread, between the telegrams' hand-overs, and goes on with
// the rows that arrive while it is open. Closing only hides the window: F3
// and Shift+F3 step through the hits of the last search from the main window.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <memory>
#include <optional>

#include "calllog/log_suche.h"

class Fensterplatz;
class ZEV_DataLoggerFrm;

// Asks the search only for the hits in sight.
class SuchListe : public wxListCtrl {
public:
    enum Spalte { ZEIT, NAME, ADRESSE, RUFART, ZEILE, SPALTEN };
    SuchListe(wxWindow* parent, const LogRows& rows, const std::unique_ptr<LogSuche>& suche);

private:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

    const LogRows& rows_;
    const std::unique_ptr<LogSuche>& suche_;
    mutable wxItemAttr rot_;
};

class SuchFenster : public wxFrame {
public:
    explicit SuchFenster(ZEV_DataLoggerFrm* haupt);
    ~SuchFenster() override;

    // Shows it in front with the search text chosen, ready to type over.
    void zeigen();
    // The next hit below the main table's current row (or the previous one
    // above it), shown there; false when no search was made.
    bool springen(bool vorwaerts);
    const LogSuche* suche() const { return suche_.get(); }

    wxTextCtrl* WxText = nullptr;
    wxCheckBox* WxGanzeZelle = nullptr;
    wxCheckBox* WxNurRote = nullptr;
    wxCheckBox* WxZeitraum = nullptr;
    wxTextCtrl* WxVon = nullptr;
    wxTextCtrl* WxBis = nullptr;
    wxButton* WxSuchen = nullptr;
    wxStaticText* WxAnzahl = nullptr;
    SuchListe* WxListe = nullptr;
    wxButton* WxImLogZeigen = nullptr;

private:
    // Enter in the text or "Suchen": a new search that shows its first hit,
    // or, with the criteria unchanged, the next hit.
    void suchen();
    std::optional<Suchkriterien> kriterien();
    // One slice of the search and what it found.
    void schritt();
    // Looks at every row there is now, at once (a step with the window hidden).
    void aufholen();
    void liste_folgen();
    void treffer_zeigen(size_t treffer);
    // "Suchen: Treffer 2 von 5" while a hit is shown in the log.
    void titel_setzen();
    void OnClose(wxCloseEvent& event);

    ZEV_DataLoggerFrm* haupt_;
    std::unique_ptr<LogSuche> suche_;
    wxTimer WxTimerSuche;
    // The first hit is shown as soon as it is found.
    bool ersten_zeigen_ = false;
    // The row this search last showed in the main table.
    std::optional<size_t> gezeigt_;
    uint64_t begonnen_ = 0;
    long eintraege_ = 0;
    std::unique_ptr<Fensterplatz> platz_;
};
