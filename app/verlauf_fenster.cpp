/*
 * Shows the telegrams of one participant as a signal plot above a virtual list, with a button that
 * leads to the chosen telegram's row in the log. The frame owns the history, and plot and list
 * read it by reference, so a change becomes visible once they are refreshed. A timer calls
 * folgen(), which takes new telegrams from log and store, adjusts the list and repaints. The start
 * row has to be set before the first folgen(), and the children have to be gone before the history
 * is.
 */
#include "app/verlauf_fenster.h"

#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <utility>

#include "app/bildlauf.h"
#include "app/fensterplatz.h"
#include "calllog/log_rows.h"

namespace {

constexpr int FOLGEN_MS = 100;
// Top of the drawn scale; a higher threshold is drawn at this height.
constexpr int SIGNAL_MAX = 255;

// Widths are in DIP and go through FromDIP() where the columns are made.
struct Spaltenform {
    int breite;
    wxListColumnFormat ausrichtung;
};
// The columns present from the start; empfaenger_zeigen() appends the receiver's with a width of
// its own.
const Spaltenform SPALTEN[Verlauf::SPALTEN] = {
    {150, wxLIST_FORMAT_LEFT}, {250, wxLIST_FORMAT_LEFT}, {70, wxLIST_FORMAT_RIGHT}, {70, wxLIST_FORMAT_RIGHT}};

} // namespace

// The control stores no texts: it keeps a reference to the history, which has to outlive it.
VerlaufListe::VerlaufListe(wxWindow* parent, const Verlauf& verlauf)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL),
      verlauf_(verlauf)
{
    for (int s = 0; s < Verlauf::SPALTEN; ++s)
        AppendColumn(wxString::FromUTF8(Verlauf::ueberschrift(s)), SPALTEN[s].ausrichtung, FromDIP(SPALTEN[s].breite));
    rot_.SetTextColour(*wxRED);
}

// wxWidgets asks by row number, within the count last given to SetItemCount(); folgen() keeps that
// count equal to the history's size.
wxString VerlaufListe::OnGetItemText(long item, long column) const
{
    return wxString::FromUTF8(verlauf_.text(size_t(item), int(column)));
}

// Returns the address of a member, not of a local, because the control uses the attribute after
// the call has returned. The member is mutable as this method is const but has to hand out a
// non-const pointer.
wxItemAttr* VerlaufListe::OnGetItemAttr(long item) const
{
    // Red as the log's row.
    return size_t(item) < verlauf_.size() && verlauf_.telegramm(size_t(item)).rot() ? &rot_ : nullptr;
}

VerlaufPlot::VerlaufPlot(wxWindow* parent, const Verlauf& verlauf, std::function<int()> schwelle)
    : wxWindow(parent, wxID_ANY), verlauf_(verlauf), schwelle_(std::move(schwelle))
{
    // Needed by wxAutoBufferedPaintDC: the background is not erased beforehand, so OnPaint() has
    // to fill the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(FromDIP(wxSize(400, 180)));
    Bind(wxEVT_PAINT, &VerlaufPlot::OnPaint, this);
    // Margins and scales depend on the whole client size, so a resize repaints everything, not
    // just the strip laid bare. Skip() leaves the event to the default handling too.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        Refresh();
        e.Skip();
    });
}

// Works from the back to the front: scale, frame, threshold, time axis, dots. All positions derive
// from the plot area f, which is computed anew from font and window size at each paint.
void VerlaufPlot::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(*wxBLACK);
    const wxSize groesse = GetClientSize();
    const wxSize zeit_text = dc.GetTextExtent("00:00:00");
    const int rand = FromDIP(6);
    Plotflaeche f;
    // Room for the widest scale label and three gaps: with a text 24 pixels wide and a gap of 6
    // the area begins at x = 42.
    f.links = dc.GetTextExtent("255").x + 3 * rand;
    f.oben = zeit_text.y / 2 + 2 * rand;
    // Half a time label stays free on the right, since labels are centred on their tick. The lower
    // bound of 1 keeps width and height positive when the window is smaller than its margins.
    f.breite = std::max(1, groesse.x - f.links - 2 * rand - zeit_text.x / 2);
    f.hoehe = std::max(1, groesse.y - f.oben - zeit_text.y - 3 * rand);

    // The signal scale, with a light line every 50.
    dc.SetPen(wxPen(wxColour(225, 225, 225)));
    // Gives lines at 0, 50 and so on up to 250; the end of the scale at 255 gets none.
    for (int s = 0; s <= SIGNAL_MAX; s += 50) {
        const int y = y_von(f, s);
        dc.DrawLine(f.links, y, f.links + f.breite, y);
        const wxString text = wxString::Format("%d", s);
        // Right-aligned: every number ends two gaps left of the area.
        dc.DrawText(text, f.links - 2 * rand - dc.GetTextExtent(text).x, y - zeit_text.y / 2);
    }
    // Points at the edges of the scale stay inside the frame.
    const int innen = FromDIP(4);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(f.links - innen, f.oben - innen, f.breite + 2 * innen, f.hoehe + 2 * innen);

    const int schwelle = schwelle_ ? schwelle_() : 0;
    if (schwelle > 0) {
        // A threshold of 300 is drawn at 255, while its label still says 300.
        const int y = y_von(f, std::min(schwelle, SIGNAL_MAX));
        const wxColour orange(220, 120, 0);
        dc.SetPen(wxPen(orange, FromDIP(1), wxPENSTYLE_LONG_DASH));
        dc.DrawLine(f.links, y, f.links + f.breite, y);
        const wxString text = wxString::Format("Schwelle %d", schwelle);
        dc.SetTextForeground(orange);
        dc.DrawText(text, f.links + f.breite - dc.GetTextExtent(text).x, y - zeit_text.y - 1);
        dc.SetTextForeground(*wxBLACK);
    }

    // Without telegrams there is no first and last time to span an axis; scale, frame and
    // threshold are already drawn.
    if (verlauf_.size() == 0)
        return;
    // The axis runs from the first to the last telegram, which relies on the history being sorted
    // by time. The last argument is the width of a time label plus a gap.
    const Zeitachse achse = zeitachse(verlauf_.telegramm(0).zeit, verlauf_.telegramm(verlauf_.size() - 1).zeit, f,
                                      zeit_text.x + 2 * rand);
    dc.SetPen(*wxBLACK_PEN);
    for (const Zeitstrich& s : achse.striche) {
        const int unten = f.oben + f.hoehe + innen;
        dc.DrawLine(s.x, unten, s.x, unten + rand);
        const wxString text = wxString::FromUTF8(s.text);
        dc.DrawText(text, s.x - dc.GetTextExtent(text).x / 2, unten + rand);
    }

    // A dot per telegram, hollow where another receiver heard it; flagged ones
    // larger and red, drawn last so none hides them.
    const std::vector<Plotpunkt> punkte = plotpunkte(verlauf_, achse, f);
    const int r = FromDIP(2);
    const auto zeichnen = [&](bool rot, const wxColour& farbe) {
        // At 100 % scaling r is 2, so a plain dot is 5 pixels wide and a flagged one 7, both
        // centred on their point.
        const int g = rot ? r + 1 : r;
        for (const Plotpunkt& p : punkte) {
            if (p.rot != rot)
                continue;
            dc.SetPen(p.gefolgt ? wxPen(farbe) : *wxTRANSPARENT_PEN);
            dc.SetBrush(p.gefolgt ? *wxTRANSPARENT_BRUSH : wxBrush(farbe));
            dc.DrawRectangle(p.x - g, p.y - g, 2 * g + 1, 2 * g + 1);
        }
    };
    zeichnen(false, wxColour(0, 70, 160));
    zeichnen(true, *wxRED);
}

VerlaufFenster::VerlaufFenster(wxWindow* haupt, VerlaufQuelle quelle, Teilnehmerkennung kennung,
                               std::function<int()> schwelle, const wxWindow* uebersicht)
    : wxFrame(haupt, wxID_ANY, ""), quelle_(std::move(quelle)), verlauf_(std::move(kennung))
{
    SetTitle(wxString::FromUTF8(verlauf_.titel()));
    wxPanel* panel = new wxPanel(this);
    WxPlot = new VerlaufPlot(panel, verlauf_, std::move(schwelle));
    WxListe = new VerlaufListe(panel, verlauf_);
    ohne_ueberblendung(WxListe);
    WxImLogZeigen = new wxButton(panel, wxID_ANY, "Im Log zeigen");
    wxBoxSizer* spalte = new wxBoxSizer(wxVERTICAL);
    spalte->Add(WxPlot, wxSizerFlags(2).Expand());
    spalte->Add(WxListe, wxSizerFlags(3).Expand());
    spalte->Add(WxImLogZeigen, wxSizerFlags().Border(wxALL, FromDIP(6)));
    panel->SetSizer(spalte);

    WxImLogZeigen->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { im_log_zeigen(); });
    // The program sends update-UI events only to the windows that ask.
    WxImLogZeigen->SetExtraStyle(WxImLogZeigen->GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
    WxImLogZeigen->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        const long i = gewaehlt();
        e.Enable(i < 0 || verlauf_.eigen(size_t(i)));
    });
    WxTimerFolgen.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { folgen(); });

    // Beside the main window or where the user last put one; each further one
    // a little lower and to the right.
    int offen = 0;
    // This frame is already a child of the main window and must not count itself.
    for (wxWindow* kind : haupt->GetChildren())
        offen += kind != this && dynamic_cast<VerlaufFenster*>(kind) != nullptr;
    // The overview it was opened from stays in sight where the screen has room.
    std::vector<wxRect> meiden;
    if (uebersicht && uebersicht->IsShown())
        meiden.push_back(uebersicht->GetRect());
    // The offset wraps after eight windows: with two others open it is 60 DIP, with eight it is 0
    // again.
    platz_ = std::make_unique<Fensterplatz>(this, "Verlauf", FromDIP(wxSize(620, 560)), FromDIP(30) * (offen % 8),
                                            meiden);

    // Has to precede folgen(), which reads the log right away, so that the window is filled before
    // the timer's first tick.
    verlauf_.ab_zeile(quelle_.zurueckgesetzt_bei);
    folgen();
    WxTimerFolgen.Start(FOLGEN_MS);
}

VerlaufFenster::~VerlaufFenster()
{
    platz_->merken();
    // The list and the plot read the history: they go before it does.
    WxTimerFolgen.Stop();
    // Without this the base class would destroy the children after the members of this class, when
    // verlauf_ no longer exists.
    DestroyChildren();
}

// Runs at every tick. Selection, row count and scroll position refer to the old state, so they are
// read before the list learns its new size; with no new telegram it ends early and leaves the plot
// alone.
void VerlaufFenster::folgen()
{
    const long vorher = WxListe->GetItemCount();
    // The broker's settings name our receiver, and may rename it.
    const std::string eigener = quelle_.eigener_empfaenger();
    const bool umbenannt = verlauf_.eigener_empfaenger() != eigener;
    if (umbenannt)
        verlauf_.eigener_empfaenger(eigener);
    // Insertions shift list positions, so the chosen telegram is remembered by its row number
    // together with whether it is our own; both have to match to find it again.
    const long wahl = gewaehlt();
    const size_t wahl_zeile = wahl >= 0 ? verlauf_.zeile(size_t(wahl)) : 0;
    const bool wahl_eigen = wahl >= 0 && verlauf_.eigen(size_t(wahl));
    const size_t neu = verlauf_.folgen(quelle_.log, quelle_.archiv);
    // Comes before the early return, because following can be switched on without a new telegram
    // arriving.
    empfaenger_zeigen();
    if (umbenannt)
        WxListe->Refresh();
    if (neu == 0)
        return;
    const long n = long(verlauf_.size());
    // The newest stays in sight, unless the user scrolled up to look at older ones.
    const bool unten = vorher == 0 || WxListe->GetTopItem() + WxListe->GetCountPerPage() >= vorher;
    WxListe->SetItemCount(n);
    // A late telegram of another receiver went in at its time: the chosen
    // one stays chosen where it moved to, at most `neu` places further down.
    const size_t ab = verlauf_.geaendert_ab();
    // Rows before `ab` have not moved. For a selection at 40 and three new telegrams, positions 40
    // to 43 are searched.
    if (wahl >= 0 && size_t(wahl) >= ab) {
        for (size_t i = size_t(wahl); i <= size_t(wahl) + neu && i < verlauf_.size(); ++i) {
            if (verlauf_.eigen(i) == wahl_eigen && verlauf_.zeile(i) == wahl_zeile) {
                // The old row is cleared first: were the telegram still at the same place, the
                // reverse order would leave nothing selected.
                WxListe->SetItemState(wahl, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
                WxListe->SetItemState(long(i), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                      wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
                break;
            }
        }
    }
    WxListe->RefreshItems(long(ab), n - 1);
    // With 100 rows and 20 to a page, a top row of 80 counts as the end and the list follows; a
    // top row of 79 leaves it where it is.
    if (unten)
        WxListe->EnsureVisible(n - 1);
    // A new last telegram stretches the time axis and moves all dots, so the plot is repainted
    // whole.
    WxPlot->Refresh();
}

void VerlaufFenster::umbenennen(Teilnehmerkennung kennung)
{
    verlauf_.umbenennen(std::move(kennung));
    // Read back from the history, hence after its renaming.
    SetTitle(wxString::FromUTF8(verlauf_.titel()));
}

// Gives -1 also for a row beyond the history's end, so callers may index verlauf_ with any result
// from 0 up.
long VerlaufFenster::gewaehlt() const
{
    const long i = WxListe->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    return i >= 0 && size_t(i) < verlauf_.size() ? i : -1;
}

void VerlaufFenster::empfaenger_zeigen()
{
    // Called at every tick: the column count tells whether the column is already there. Once
    // appended it stays, even if following ends.
    if (WxListe->GetColumnCount() > Verlauf::EMPFAENGER ||
        !(quelle_.folgt_empfaengern() || verlauf_.mit_gefolgten()))
        return;
    WxListe->AppendColumn(wxString::FromUTF8(Verlauf::ueberschrift(Verlauf::EMPFAENGER)), wxLIST_FORMAT_LEFT,
                          FromDIP(120));
}

void VerlaufFenster::im_log_zeigen()
{
    const long i = gewaehlt();
    // Checked here as well, since the button stays enabled while nothing is chosen.
    if (i < 0 || !verlauf_.eigen(size_t(i)))
        return;
    quelle_.im_log_zeigen(int(verlauf_.zeile(size_t(i))));
}
