#include "app/verlauf_fenster.h"

#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <utility>

#include "app/fensterplatz.h"
#include "app/frame.h"
#include "calllog/log_table.h"

namespace {

constexpr int FOLGEN_MS = 100;
constexpr int SIGNAL_MAX = 255;

struct Spaltenform {
    int breite;
    wxListColumnFormat ausrichtung;
};
const Spaltenform SPALTEN[Verlauf::SPALTEN] = {
    {150, wxLIST_FORMAT_LEFT}, {250, wxLIST_FORMAT_LEFT}, {70, wxLIST_FORMAT_RIGHT}, {70, wxLIST_FORMAT_RIGHT}};

} // namespace

VerlaufListe::VerlaufListe(wxWindow* parent, const Verlauf& verlauf)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL),
      verlauf_(verlauf)
{
    for (int s = 0; s < Verlauf::SPALTEN; ++s)
        AppendColumn(Verlauf::ueberschrift(s), SPALTEN[s].ausrichtung, FromDIP(SPALTEN[s].breite));
    rot_.SetTextColour(*wxRED);
}

wxString VerlaufListe::OnGetItemText(long item, long column) const
{
    return wxString::FromUTF8(verlauf_.text(size_t(item), int(column)));
}

wxItemAttr* VerlaufListe::OnGetItemAttr(long item) const
{
    // Red as the log's row.
    return size_t(item) < verlauf_.size() && verlauf_.telegramm(size_t(item)).rot() ? &rot_ : nullptr;
}

VerlaufPlot::VerlaufPlot(wxWindow* parent, const Verlauf& verlauf, std::function<int()> schwelle)
    : wxWindow(parent, wxID_ANY), verlauf_(verlauf), schwelle_(std::move(schwelle))
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(FromDIP(wxSize(400, 180)));
    Bind(wxEVT_PAINT, &VerlaufPlot::OnPaint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        Refresh();
        e.Skip();
    });
}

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
    f.links = dc.GetTextExtent("255").x + 3 * rand;
    f.oben = zeit_text.y / 2 + 2 * rand;
    f.breite = std::max(1, groesse.x - f.links - 2 * rand - zeit_text.x / 2);
    f.hoehe = std::max(1, groesse.y - f.oben - zeit_text.y - 3 * rand);

    // The signal scale, with a light line every 50.
    dc.SetPen(wxPen(wxColour(225, 225, 225)));
    for (int s = 0; s <= SIGNAL_MAX; s += 50) {
        const int y = y_von(f, s);
        dc.DrawLine(f.links, y, f.links + f.breite, y);
        const wxString text = wxString::Format("%d", s);
        dc.DrawText(text, f.links - 2 * rand - dc.GetTextExtent(text).x, y - zeit_text.y / 2);
    }
    // Points at the edges of the scale stay inside the frame.
    const int innen = FromDIP(4);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(f.links - innen, f.oben - innen, f.breite + 2 * innen, f.hoehe + 2 * innen);

    const int schwelle = schwelle_ ? schwelle_() : 0;
    if (schwelle > 0) {
        const int y = y_von(f, std::min(schwelle, SIGNAL_MAX));
        const wxColour orange(220, 120, 0);
        dc.SetPen(wxPen(orange, FromDIP(1), wxPENSTYLE_LONG_DASH));
        dc.DrawLine(f.links, y, f.links + f.breite, y);
        const wxString text = wxString::Format("Schwelle %d", schwelle);
        dc.SetTextForeground(orange);
        dc.DrawText(text, f.links + f.breite - dc.GetTextExtent(text).x, y - zeit_text.y - 1);
        dc.SetTextForeground(*wxBLACK);
    }

    if (verlauf_.size() == 0)
        return;
    const Zeitachse achse = zeitachse(verlauf_.telegramm(0).zeit, verlauf_.telegramm(verlauf_.size() - 1).zeit, f,
                                      zeit_text.x + 2 * rand);
    dc.SetPen(*wxBLACK_PEN);
    for (const Zeitstrich& s : achse.striche) {
        const int unten = f.oben + f.hoehe + innen;
        dc.DrawLine(s.x, unten, s.x, unten + rand);
        const wxString text = wxString::FromUTF8(s.text);
        dc.DrawText(text, s.x - dc.GetTextExtent(text).x / 2, unten + rand);
    }

    // A dot per telegram; flagged ones larger and red, drawn last so none hides them.
    const std::vector<Plotpunkt> punkte = plotpunkte(verlauf_, achse, f);
    const int r = FromDIP(2);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(0, 70, 160)));
    for (const Plotpunkt& p : punkte)
        if (!p.rot)
            dc.DrawRectangle(p.x - r, p.y - r, 2 * r + 1, 2 * r + 1);
    dc.SetBrush(*wxRED_BRUSH);
    for (const Plotpunkt& p : punkte)
        if (p.rot)
            dc.DrawRectangle(p.x - r - 1, p.y - r - 1, 2 * r + 3, 2 * r + 3);
}

VerlaufFenster::VerlaufFenster(ZEV_DataLoggerFrm* haupt, Teilnehmerkennung kennung, std::function<int()> schwelle)
    : wxFrame(haupt, wxID_ANY, ""), haupt_(haupt), verlauf_(std::move(kennung))
{
    SetTitle(wxString::FromUTF8(verlauf_.titel()));
    wxPanel* panel = new wxPanel(this);
    WxPlot = new VerlaufPlot(panel, verlauf_, std::move(schwelle));
    WxListe = new VerlaufListe(panel, verlauf_);
    WxImLogZeigen = new wxButton(panel, wxID_ANY, "Im Log zeigen");
    wxBoxSizer* spalte = new wxBoxSizer(wxVERTICAL);
    spalte->Add(WxPlot, wxSizerFlags(2).Expand());
    spalte->Add(WxListe, wxSizerFlags(3).Expand());
    spalte->Add(WxImLogZeigen, wxSizerFlags().Border(wxALL, FromDIP(6)));
    panel->SetSizer(spalte);

    WxImLogZeigen->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { im_log_zeigen(); });
    WxTimerFolgen.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { folgen(); });

    // Beside the main window or where the user last put one; each further one
    // a little lower and to the right.
    int offen = 0;
    for (wxWindow* kind : haupt->GetChildren())
        offen += kind != this && dynamic_cast<VerlaufFenster*>(kind) != nullptr;
    platz_ = std::make_unique<Fensterplatz>(this, "Verlauf", FromDIP(wxSize(620, 560)), FromDIP(30) * (offen % 8));

    folgen();
    WxTimerFolgen.Start(FOLGEN_MS);
}

VerlaufFenster::~VerlaufFenster()
{
    platz_->merken();
    // The list and the plot read the history: they go before it does.
    WxTimerFolgen.Stop();
    DestroyChildren();
}

void VerlaufFenster::folgen()
{
    const long vorher = WxListe->GetItemCount();
    if (verlauf_.folgen(haupt_->log_table()->rows()) == 0)
        return;
    const long n = long(verlauf_.size());
    // The newest stays in sight, unless the user scrolled up to look at older ones.
    const bool unten = vorher == 0 || WxListe->GetTopItem() + WxListe->GetCountPerPage() >= vorher;
    WxListe->SetItemCount(n);
    WxListe->RefreshItems(vorher, n - 1);
    if (unten)
        WxListe->EnsureVisible(n - 1);
    WxPlot->Refresh();
}

void VerlaufFenster::im_log_zeigen()
{
    const long gewaehlt = WxListe->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (gewaehlt < 0 || size_t(gewaehlt) >= verlauf_.size())
        return;
    const int zeile = int(verlauf_.zeile(size_t(gewaehlt)));
    wxGrid* grid = haupt_->WxLogGrid;
    grid->GoToCell(zeile, 0);
    grid->SelectRow(zeile);
    haupt_->Raise();
}
