#pragma once
// A participant's history: the plot of its signal over time above the list of
// its live telegrams, following the log and the followed receivers as they
// grow. Several may be open; each is the main window's child and goes with it.
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>

#include "overview/verlauf.h"

class Fensterplatz;
class Archiv;
class LogRows;

// Where a history takes its telegrams from, and what it asks of the log.
struct VerlaufQuelle {
    const LogRows& log;
    // The site's store, for earlier runs and the followed receivers; none without one.
    Archiv* archiv;
    // The log's first row after the last reset.
    size_t zurueckgesetzt_bei;
    // Our receiver's name; the broker's settings name it, and may rename it.
    std::function<std::string()> eigener_empfaenger;
    // Other receivers of the site are followed now.
    std::function<bool()> folgt_empfaengern;
    // Selects the log's row and brings the log to the front.
    std::function<void(int zeile)> im_log_zeigen;
};

// Asks the history only for the rows in sight.
class VerlaufListe : public wxListCtrl {
public:
    VerlaufListe(wxWindow* parent, const Verlauf& verlauf);

private:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

    const Verlauf& verlauf_;
    mutable wxItemAttr rot_;
};

// Signal strength 0 to 255 over time, the weak-signal threshold as a line,
// flagged telegrams red, other receivers' telegrams hollow.
class VerlaufPlot : public wxWindow {
public:
    VerlaufPlot(wxWindow* parent, const Verlauf& verlauf, std::function<int()> schwelle);

private:
    void OnPaint(wxPaintEvent& event);

    const Verlauf& verlauf_;
    std::function<int()> schwelle_;
};

class VerlaufFenster : public wxFrame {
public:
    // `schwelle` gives the overview's weak-signal threshold (0: none);
    // `uebersicht`, the overview's window when there is one, stays in sight
    // where the screen has room.
    VerlaufFenster(wxWindow* haupt, VerlaufQuelle quelle, Teilnehmerkennung kennung, std::function<int()> schwelle,
                   const wxWindow* uebersicht);
    ~VerlaufFenster() override;

    const Verlauf& verlauf() const { return verlauf_; }
    // The participant's record was renamed; the title follows.
    void umbenennen(Teilnehmerkennung kennung);
    // Takes the telegrams logged or followed since and shows them.
    void folgen();

    VerlaufPlot* WxPlot = nullptr;
    VerlaufListe* WxListe = nullptr;
    wxButton* WxImLogZeigen = nullptr;

private:
    // Selects the selected telegram's row in the main window's table and
    // scrolls to it; another receiver's telegram has none.
    void im_log_zeigen();
    long gewaehlt() const;
    // The column "Empfänger", once other receivers are followed or among its telegrams.
    void empfaenger_zeigen();

    VerlaufQuelle quelle_;
    Verlauf verlauf_;
    // At most ten updates a second.
    wxTimer WxTimerFolgen;
    std::unique_ptr<Fensterplatz> platz_;
};
