#pragma once
// The participant overview's window: a summary line, the list, three buttons
// and the weak-signal threshold. It shows the main window's model; closing it
// only hides it.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/fensterplatz.h"
#include "app/meldungszeile.h"
#include "calllog/texte.h"
#include "common/datei.h"
#include "pruefung/pruefung.h"

class Uebersicht;

// Asks the model only for the rows in sight.
class UebersichtListe : public wxListCtrl {
public:
    UebersichtListe(wxWindow* parent, const Uebersicht& modell);

private:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

    // Where the toolkit's own list lays every text out anew at each paint
    // (GTK), the rows are drawn here as it draws them, from kept layouts.
    void selbst_zeichnen();
    void OnZeichnen(wxPaintEvent& event);

    const Uebersicht& modell_;
    mutable wxItemAttr rot_, grau_, auffaellig_;
    Texte texte_;
};

class UebersichtFenster : public wxFrame {
public:
    // `speichern_erlaubt` tells whether a save may replace a path, and tells
    // the user when not; `verlauf_oeffnen` opens the history of a row's
    // participant (name in UTF-8, address); `sender_aufnehmen` names a sender
    // in the directory, with its dialog over the window it is given.
    // `pruefung` is the inspection that runs, kept by the caller; the window
    // begins a new one (after the model was reset, `neue_pruefung` is told
    // its data and the verdict of the one that ended) and adds the hand
    // verdicts (`urteil_gesetzt` is told each).
    UebersichtFenster(wxWindow* parent, Uebersicht& modell, std::function<bool(const Pfad&)> speichern_erlaubt,
                      std::function<void(const std::string&, uint32_t)> verlauf_oeffnen,
                      std::function<void(wxWindow*, const std::string&, uint32_t)> sender_aufnehmen,
                      LaufendePruefung& pruefung,
                      std::function<void(const Pruefdaten&, const std::string&)> neue_pruefung = {},
                      std::function<void(const Handurteil&)> urteil_gesetzt = {});
    ~UebersichtFenster();

    // Shows it up to date, or raises it when it is open.
    void zeigen();
    // Brings the list and the summary up to the model, when it changed.
    void folgen();

    // The summary, its states and messages, wrapped to the window's width.
    Meldungszeile* WxZusammenfassung = nullptr;
    UebersichtListe* WxListe = nullptr;
    // "Neue Prüfung...": asks, resets the walk and begins a new inspection.
    wxButton* WxNeuePruefung = nullptr;
    wxButton* WxSpeichern = nullptr;
    wxButton* WxBericht = nullptr;
    // "Prüfbericht (PDF)...": only where the build writes the record.
    wxButton* WxPruefbericht = nullptr;
    // "Schwaches Signal unter": the weak-signal threshold, 0 off.
    wxSpinCtrl* WxSchwelle = nullptr;
    // "Signal je Empfänger": one signal column per receiver besides the best one's.
    wxCheckBox* WxJeEmpfaenger = nullptr;
    // "Benachrichtigungen": desktop notifications of what needs attention, "Ton": the bell with them.
    wxCheckBox* WxBenachrichtigen = nullptr;
    wxCheckBox* WxTon = nullptr;
    wxFileDialog* WxSaveDialog = nullptr;
    wxFileDialog* WxBerichtDialog = nullptr;
    wxFileDialog* WxPruefberichtDialog = nullptr;

    // "Ins Verzeichnis aufnehmen...": names the sender of the selected row
    // when no directory record names it (context menu and Ctrl+N).
    void aufnehmen();
    // "Urteil setzen...": the verdict by hand, with a remark, of the selected
    // directory participant (context menu and Ctrl+U).
    void urteil_setzen();
    // The row selected, or -1.
    long gewaehlt() const;
    // The inspection's result now: the model's walk, its data and the hand verdicts.
    Pruefergebnis ergebnis() const;

private:
    void speichern();
    // Saves the inspection report and opens it in the user's browser.
    void bericht();
    // Saves the inspection's record as PDF.
    void pruefbericht();

    void schwelle_setzen(int schwelle);
    // The receivers' columns as the model knows them and the checkbox asks.
    void spalten_anpassen();

    void OnClose(wxCloseEvent& event);
    void OnSpalte(wxListEvent& event);

    Uebersicht& modell_;
    std::function<bool(const Pfad&)> speichern_erlaubt_;
    std::function<void(const std::string&, uint32_t)> verlauf_oeffnen_;
    std::function<void(wxWindow*, const std::string&, uint32_t)> sender_aufnehmen_;
    LaufendePruefung& pruefung_;
    std::function<void(const Pruefdaten&, const std::string&)> neue_pruefung_;
    std::function<void(const Handurteil&)> urteil_gesetzt_;
    // "Neue Prüfung...": the same question as a reset, then the new inspection's data.
    void pruefung_beginnen();
    // While shown, the list follows the telegrams at most ten times a second.
    wxTimer WxTimerFolgen;
    std::unique_ptr<Fensterplatz> platz_;
    uint64_t gezeigt_ = UINT64_MAX;  // the model's state the list shows
    // Said behind the summary: where a report went that no browser opened.
    wxString hinweis_;
    std::chrono::steady_clock::time_point letzte_folge_;
};
