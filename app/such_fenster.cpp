/*
 * Searches the log in short slices on the user-interface thread and moves the main window's grid
 * to the hits. suchen() turns the input into criteria and starts a LogSuche; schritt() reads on,
 * lets liste_folgen() bring list, count and title up to date, and sets the timer for the next
 * slice. springen() looks for the next hit from the grid's cursor, reading the rest of the log
 * first where the answer needs it, and treffer_zeigen() selects it in grid and list. The window
 * and its list share one search pointer, so a new search reaches the list without being passed on.
 */
#include "app/such_fenster.h"

#include <wx/accel.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <chrono>
#include <iterator>
#include <utility>

#include "app/fensterplatz.h"
#include "app/frame.h"
#include "app/ids.h"
#include "calllog/log_table.h"

namespace {

// A slice takes the user-interface thread this long at most, so the reports
// that wait are taken soon after; the rows it looks at between two looks at the clock.
constexpr std::chrono::milliseconds SCHEIBE{15};
// 65536 rows. The clock is read only between such batches, so a slice can run over its limit by
// the time one batch takes; a larger number makes the limit coarser.
constexpr size_t ZEILEN_JE_BLICK = 1 << 16;
// While the search is through, the rows that arrive are looked at this often:
// a list and count that change at every telegram would cost more than the
// telegrams themselves.
constexpr int FOLGEN_MS = 500;

struct Spaltenform {
    const char* titel;
    int breite;
    wxListColumnFormat ausrichtung;
};
// The order is that of the column numbers: OnGetItemText() hands them to the log's rows as they
// are, except ZEILE, which it answers itself. A column moved here alone would show its text under
// the wrong title.
const Spaltenform SPALTENFORM[SuchListe::SPALTEN] = {{"Zeitstempel", 150, wxLIST_FORMAT_LEFT},
                                                 {"Name", 200, wxLIST_FORMAT_LEFT},
                                                 {"Adresse", 100, wxLIST_FORMAT_RIGHT},
                                                 {"Rufart", 200, wxLIST_FORMAT_LEFT},
                                                 {"Zeile", 80, wxLIST_FORMAT_RIGHT}};

} // namespace

// Keeps a reference to the window's pointer, not to a search: the pointer may be null now and may
// change later, but the window's member has to outlive this list.
SuchListe::SuchListe(wxWindow* parent, const LogRows& rows, const std::unique_ptr<LogSuche>& suche)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL),
      rows_(rows), suche_(suche)
{
    for (const Spaltenform& s : SPALTENFORM)
        AppendColumn(s.titel, s.ausrichtung, FromDIP(s.breite));
    rot_.SetTextColour(*wxRED);
}

// Called by the virtual list for the cells it draws. It can ask while there is no search, or for
// an item the current search does not have; both give an empty text.
wxString SuchListe::OnGetItemText(long item, long column) const
{
    if (!suche_ || size_t(item) >= suche_->anzahl())
        return wxString();
    const size_t zeile = suche_->zeile(size_t(item));
    // Log rows count from 0, the display from 1: row 0 shows as "1".
    if (column == ZEILE)
        return wxString::Format("%llu", static_cast<unsigned long long>(zeile + 1));
    // The view returned may point into this buffer, so it has to live until the text is converted.
    std::string platz;
    const std::string_view text = rows_.cell_view(zeile, int(column), platz);
    return wxString::FromUTF8(text.data(), text.size());
}

wxItemAttr* SuchListe::OnGetItemAttr(long item) const
{
    // Red as the log's row.
    return suche_ && size_t(item) < suche_->anzahl() && rows_.red(suche_->zeile(size_t(item))) ? &rot_ : nullptr;
}

SuchFenster::SuchFenster(ZEV_DataLoggerFrm* haupt) : wxFrame(haupt, wxID_ANY, "Suchen"), haupt_(haupt)
{
    wxPanel* panel = new wxPanel(this);
    WxText = new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    WxText->SetHint("Name, Adresse oder Rufart");
    WxSuchen = new wxButton(panel, wxID_ANY, "Suchen");
    WxGanzeZelle = new wxCheckBox(panel, wxID_ANY, "Ganze Zelle");
    WxNurRote = new wxCheckBox(panel, wxID_ANY, "Nur rote Zeilen");
    WxZeitraum = new wxCheckBox(panel, wxID_ANY, "Zeitraum von");
    WxVon = new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, FromDIP(wxSize(150, -1)), wxTE_PROCESS_ENTER);
    WxBis = new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, FromDIP(wxSize(150, -1)), wxTE_PROCESS_ENTER);
    // Disabled to match the unticked box; its handler below switches both together, and
    // kriterien() reads them only while it is ticked.
    for (wxTextCtrl* feld : {WxVon, WxBis}) {
        feld->SetHint("2024/03/05 14:07");
        feld->Disable();
    }
    WxAnzahl = new wxStaticText(panel, wxID_ANY, "");
    WxListe = new SuchListe(panel, haupt->log_table()->rows(), suche_);
    WxImLogZeigen = new wxButton(panel, wxID_ANY, "Im Log zeigen");

    const int rand = FromDIP(6);
    wxBoxSizer* zeile1 = new wxBoxSizer(wxHORIZONTAL);
    zeile1->Add(new wxStaticText(panel, wxID_ANY, "Suchtext:"), wxSizerFlags().Centre().Border(wxRIGHT, rand));
    zeile1->Add(WxText, wxSizerFlags(1).Centre());
    zeile1->Add(WxSuchen, wxSizerFlags().Centre().Border(wxLEFT, rand));
    wxBoxSizer* zeile2 = new wxBoxSizer(wxHORIZONTAL);
    zeile2->Add(WxGanzeZelle, wxSizerFlags().Centre().Border(wxRIGHT, 3 * rand));
    zeile2->Add(WxNurRote, wxSizerFlags().Centre());
    wxBoxSizer* zeile3 = new wxBoxSizer(wxHORIZONTAL);
    zeile3->Add(WxZeitraum, wxSizerFlags().Centre().Border(wxRIGHT, rand));
    zeile3->Add(WxVon, wxSizerFlags().Centre());
    zeile3->Add(new wxStaticText(panel, wxID_ANY, "bis"), wxSizerFlags().Centre().Border(wxLEFT | wxRIGHT, rand));
    zeile3->Add(WxBis, wxSizerFlags().Centre());
    wxBoxSizer* spalte = new wxBoxSizer(wxVERTICAL);
    spalte->Add(zeile1, wxSizerFlags().Expand().Border(wxALL, rand));
    spalte->Add(zeile2, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, rand));
    spalte->Add(zeile3, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, rand));
    spalte->Add(WxAnzahl, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, rand));
    spalte->Add(WxListe, wxSizerFlags(1).Expand());
    spalte->Add(WxImLogZeigen, wxSizerFlags().Border(wxALL, rand));
    panel->SetSizer(spalte);

    WxText->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { suchen(); });
    WxVon->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { suchen(); });
    WxBis->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { suchen(); });
    WxSuchen->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { suchen(); });
    WxZeitraum->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
        WxVon->Enable(e.IsChecked());
        WxBis->Enable(e.IsChecked());
    });
    // Enter or a double-click on a hit, and the button: that row in the log.
    WxListe->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { treffer_zeigen(size_t(e.GetIndex())); });
    WxImLogZeigen->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // -1 when nothing is selected; the button then shows the first hit.
        const long i = WxListe->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        if (suche_ && suche_->anzahl() > 0)
            treffer_zeigen(i >= 0 ? size_t(i) : 0);
    });
    // The program sends update-UI events only to the windows that ask.
    WxImLogZeigen->SetExtraStyle(WxImLogZeigen->GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
    WxImLogZeigen->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(suche_ && suche_->anzahl() > 0); });
    WxTimerSuche.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { schritt(); });
    Bind(wxEVT_CLOSE_WINDOW, &SuchFenster::OnClose, this);

    // The main window's keys work here too.
    wxAcceleratorEntry tasten[] = {{wxACCEL_CTRL, 'F', ID_MNU_SUCHEN},
                                   {wxACCEL_NORMAL, WXK_F3, ID_MNU_WEITERSUCHEN},
                                   {wxACCEL_SHIFT, WXK_F3, ID_MNU_RUECKWAERTS}};
    SetAcceleratorTable(wxAcceleratorTable(int(std::size(tasten)), tasten));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { zeigen(); }, ID_MNU_SUCHEN);
    // springen() says false only when no search was made, and then the window is shown to ask for
    // one. The comma expression only gives `||` a bool on its right side.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { springen(true) || (zeigen(), true); }, ID_MNU_WEITERSUCHEN);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { springen(false) || (zeigen(), true); }, ID_MNU_RUECKWAERTS);

    platz_ = std::make_unique<Fensterplatz>(this, "Suche", FromDIP(wxSize(780, 480)));
}

// Members are destroyed before the base class deletes the child windows. Without DestroyChildren()
// the list would still be there, with a reference to a search pointer that is gone.
SuchFenster::~SuchFenster()
{
    platz_->merken();
    WxTimerSuche.Stop();
    // The list reads the search: it goes first.
    DestroyChildren();
}

void SuchFenster::zeigen()
{
    Show();
    Raise();
    WxText->SetFocus();
    WxText->SelectAll();
    // A finished search stops its timer while the window is hidden. This step takes in the rows
    // logged meanwhile and starts the timer again; a timer that runs needs no second push.
    if (suche_ && !WxTimerSuche.IsRunning())
        schritt();
}

// Closing by the user only hides the window, and a search not yet through goes on in the timer.
// When the close cannot be refused, the window is destroyed.
void SuchFenster::OnClose(wxCloseEvent& event)
{
    if (!event.CanVeto()) {
        Destroy();
        return;
    }
    // The hits stay for F3.
    event.Veto();
    platz_->merken();
    Hide();
}

// Collects the input; nullopt means a time was not understood, and then the user has been told and
// the field has the focus. A time left blank leaves that end of the period open.
std::optional<Suchkriterien> SuchFenster::kriterien()
{
    Suchkriterien k;
    k.text = WxText->GetValue().utf8_string();
    k.ganze_zelle = WxGanzeZelle->GetValue();
    k.nur_rote = WxNurRote->GetValue();
    if (WxZeitraum->GetValue()) {
        for (const auto& [feld, ende] : {std::pair{WxVon, false}, std::pair{WxBis, true}}) {
            const std::string eingabe = feld->GetValue().utf8_string();
            if (eingabe.find_first_not_of(' ') == std::string::npos)
                continue;
            std::optional<std::string> zeit = zeitpunkt_lesen(eingabe, ende);
            if (!zeit) {
                wxMessageDialog(this,
                                wxString::FromUTF8("Der Zeitpunkt \"" + eingabe +
                                                   "\" wurde nicht erkannt. Beispiele: 2024/03/05, "
                                                   "2024/03/05 14:07, 05.03.2024 14:07:09"),
                                "Suchen", wxOK)
                    .ShowModal();
                feld->SetFocus();
                return std::nullopt;
            }
            (ende ? k.bis : k.von) = std::move(zeit);
        }
    }
    return k;
}

void SuchFenster::suchen()
{
    std::optional<Suchkriterien> k = kriterien();
    if (!k)
        return;
    // The same criteria again mean the next hit, so pressing Enter repeatedly walks through the
    // hits and does not start over.
    if (suche_ && suche_->kriterien() == *k) {
        springen(true);
        return;
    }
    // The earlier search and its hits stay in place here, as they do after a time that was not
    // understood.
    if (k->leer()) {
        WxAnzahl->SetLabel("Suchtext, rote Zeilen oder Zeitraum angeben.");
        return;
    }
    suche_ = std::make_unique<LogSuche>(std::move(*k));
    // Taken from the new search at once, so that liste_folgen() does not mistake it for a restart
    // after loading a log.
    begonnen_ = suche_->neu_begonnen();
    gezeigt_.reset();
    eintraege_ = 0;
    WxListe->SetItemCount(0);
    WxListe->Refresh();
    ersten_zeigen_ = true;
    // The first slice at once: the first hits show with the key press.
    schritt();
}

// One slice, then the choice of when to go on: after 1 ms while rows are left, after FOLGEN_MS
// when through and visible, not at all when through and hidden. The single one-shot timer is
// simply set anew, so a step called directly never leads to two chains of steps.
void SuchFenster::schritt()
{
    if (!suche_)
        return;
    const LogRows& rows = haupt_->log_table()->rows();
    const auto ende = std::chrono::steady_clock::now() + SCHEIBE;
    do
        suche_->weiter(rows, ZEILEN_JE_BLICK);
    while (!suche_->fertig(rows) && std::chrono::steady_clock::now() < ende);
    liste_folgen();
    if (!suche_->fertig(rows))
        WxTimerSuche.StartOnce(1);
    else if (IsShown())
        WxTimerSuche.StartOnce(FOLGEN_MS);
    // Hidden and through: a step catches up with the rows that came since.
}

// Reads to the end of the log without a look at the clock, so the window stands still meanwhile.
// Needs a search: springen() checks for one before it calls.
void SuchFenster::aufholen()
{
    const LogRows& rows = haupt_->log_table()->rows();
    while (!suche_->fertig(rows))
        suche_->weiter(rows, ZEILEN_JE_BLICK);
    liste_folgen();
}

void SuchFenster::liste_folgen()
{
    const LogRows& rows = haupt_->log_table()->rows();
    // The row in gezeigt_ belongs to the old log and must go with the old hits. ersten_zeigen_ is
    // not set again, so the reload itself asks for no jump.
    if (suche_->neu_begonnen() != begonnen_) {
        // A log was loaded: the hits start over.
        begonnen_ = suche_->neu_begonnen();
        gezeigt_.reset();
        eintraege_ = 0;
        WxListe->SetItemCount(0);
        WxListe->Refresh();
    }
    const long n = long(suche_->anzahl());
    // Between two restarts hits are only added at the end, so the new rows are all that needs
    // drawing: from 40 to 43 hits, the items 40 to 42.
    if (n != eintraege_) {
        WxListe->SetItemCount(n);
        WxListe->RefreshItems(eintraege_, n - 1);
        eintraege_ = n;
    }
    const unsigned long long anzahl = suche_->anzahl();
    // With 30000 of 120000 rows read this says 25 %. The cast cuts the fraction off, so 99.9 still
    // shows as 99.
    const wxString text =
        suche_->fertig(rows) ? wxString::Format("%llu Treffer", anzahl)
                             : wxString::Format("%llu Treffer bis jetzt, %d %% durchsucht", anzahl,
                                                int(100.0 * double(suche_->gelesen()) / double(rows.size())));
    if (WxAnzahl->GetLabel() != text)
        WxAnzahl->SetLabel(text);
    // The flag stays set until there is a hit. If the log has none yet, the first matching row
    // logged later moves the grid, once.
    if (ersten_zeigen_ && n > 0) {
        ersten_zeigen_ = false;
        treffer_zeigen(0);
    }
    titel_setzen();
}

// gezeigt_ holds a log row, not a hit's number, so the number is looked up each time: index 4 of
// 20 hits reads "Treffer 5 von 20". A row is set only while a search exists, which is why suche_
// is not tested here.
void SuchFenster::titel_setzen()
{
    std::optional<size_t> treffer;
    if (gezeigt_)
        treffer = suche_->bei(*gezeigt_);
    const wxString titel = treffer ? wxString::Format("Suchen: Treffer %llu von %llu",
                                                      static_cast<unsigned long long>(*treffer + 1),
                                                      static_cast<unsigned long long>(suche_->anzahl()))
                                   : wxString("Suchen");
    if (GetTitle() != titel)
        SetTitle(titel);
}

// False means only that there is no search. A search without a further hit rings the bell and
// still answers true, so the callers do not open the window for it.
bool SuchFenster::springen(bool vorwaerts)
{
    if (!suche_)
        return false;
    // Read once, before aufholen(), which can move the grid's cursor to the first hit; both
    // lookups thus start from the same row.
    const int cursor = haupt_->WxLogGrid->GetGridCursorRow();
    const auto finden = [&]() -> std::optional<size_t> {
        if (cursor < 0)
            return vorwaerts ? suche_->nach(0) : suche_->vor(size_t(-1));
        const size_t zeile = size_t(cursor);
        // Before this search showed a hit, one on the current row comes first.
        if (!gezeigt_)
            if (const std::optional<size_t> hier = suche_->bei(zeile))
                return hier;
        return vorwaerts ? suche_->nach(zeile) : suche_->vor(zeile);
    };
    // The hits lie in row order: what was found before the rows not yet
    // looked at is all there is there.
    std::optional<size_t> ziel = finden();
    // A hit found from a cursor beyond the rows read may not be the nearest: with 50000 rows read
    // and the cursor on 80000, going back could find 49000 although 70000 matches too. Without a
    // cursor, going back needs the last hit of the whole log.
    if (!ziel || cursor < 0 || size_t(cursor) >= suche_->gelesen()) {
        aufholen();
        ziel = finden();
    }
    if (!ziel) {
        wxBell();
        return true;
    }
    treffer_zeigen(*ziel);
    return true;
}

// `treffer` counts hits, not log rows. The list must already have that many items, which holds
// because liste_folgen() runs after each reading and raises the count before it calls this.
void SuchFenster::treffer_zeigen(size_t treffer)
{
    if (!suche_ || treffer >= suche_->anzahl())
        return;
    const size_t zeile = suche_->zeile(treffer);
    gezeigt_ = zeile;
    wxGrid* grid = haupt_->WxLogGrid;
    // Moves the grid's cursor as well as the view; springen() goes on from that cursor, so
    // selecting the row alone would leave F3 where it was.
    grid->GoToCell(int(zeile), 0);
    grid->SelectRow(int(zeile));
    // The former selection is taken back by hand, unless it is the same hit, before the new one is
    // set.
    const long vorher = WxListe->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (vorher >= 0 && vorher != long(treffer))
        WxListe->SetItemState(vorher, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    WxListe->SetItemState(long(treffer), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                          wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    WxListe->EnsureVisible(long(treffer));
    titel_setzen();
}

// --- the main window's commands

void ZEV_DataLoggerFrm::Mnusuchen1020Click(wxCommandEvent&)
{
    // Made on the first use and then kept, since closing only hides it: text, options and hits are
    // there again the next time.
    if (!WxSuche)
        WxSuche = new SuchFenster(this);
    WxSuche->zeigen();
}

void ZEV_DataLoggerFrm::Mnuweitersuchen1021Click(wxCommandEvent& event)
{
    // Without a search made, F3 asks for one.
    if (!WxSuche || !WxSuche->springen(true))
        Mnusuchen1020Click(event);
}

void ZEV_DataLoggerFrm::Mnurueckwaerts1022Click(wxCommandEvent& event)
{
    if (!WxSuche || !WxSuche->springen(false))
        Mnusuchen1020Click(event);
}
