#pragma once
// The participant overview's window: a summary line, the list and two buttons.
// It shows the main window's model; closing it only hides it.
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdint>

class Uebersicht;

// Asks the model only for the rows in sight.
class UebersichtListe : public wxListCtrl {
public:
    UebersichtListe(wxWindow* parent, const Uebersicht& modell);

private:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

    const Uebersicht& modell_;
    mutable wxItemAttr rot_, grau_;
};

class UebersichtFenster : public wxFrame {
public:
    UebersichtFenster(wxWindow* parent, Uebersicht& modell);
    ~UebersichtFenster();

    // Shows it up to date, or raises it when it is open.
    void zeigen();
    // Brings the list and the summary up to the model, when it changed.
    void folgen();

    wxStaticText* WxZusammenfassung = nullptr;
    UebersichtListe* WxListe = nullptr;
    wxButton* WxZuruecksetzen = nullptr;
    wxButton* WxSpeichern = nullptr;
    wxFileDialog* WxSaveDialog = nullptr;

private:
    void speichern();

    void OnClose(wxCloseEvent& event);
    void OnSpalte(wxListEvent& event);

    Uebersicht& modell_;
    // While shown, the list follows the telegrams at most ten times a second.
    wxTimer WxTimerFolgen;
    uint64_t gezeigt_ = UINT64_MAX;  // the model's state the list shows
    std::chrono::steady_clock::time_point letzte_folge_;
};
