/*
 * Lists the participant table through a view that searches and sorts it, and lets the user add,
 * change and remove records. List rows and record indices are two different numberings: gewaehlt()
 * and waehlen() translate between them, and the editing methods work with record indices. An edit
 * goes through a dialog to the directory's functions, is then reported to the main window, and
 * ends with a record being selected again. The window outlives its closing, so zeigen() brings it
 * up to date before it appears.
 */
#include "app/verzeichnis_fenster.h"

#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include <algorithm>

#include "app/eintrag_dialog.h"
#include "app/fensterplatz.h"
#include "app/frame.h"
#include "app/hintergrund.h"
#include "calllog/namen.h"
#include "common/cp1252.h"
#include "directory/teilnehmer.h"
#include "directory/verzeichnis.h"
#include "overview/uebersicht.h"

namespace {

// In DIP, in the order of the view's columns.
const int BREITEN[Verzeichnisansicht::SPALTEN] = {220, 100, 160, 60, 140, 200};
const wchar_t TITEL[] = L"Teilnehmerverzeichnis";

// The name as the user typed it checked and taken, or why not.
std::string mit_name(const Eintragswerte& w, const std::function<std::string(const std::string&)>& weiter)
{
    // An empty result means accepted, any other text is the reason for refusal. `weiter` runs only
    // with a valid name, and gets it in Windows-1252, not in the UTF-8 the user typed.
    const Namenspruefung n = name_pruefen(w.name);
    return n.fehler.empty() ? weiter(n.cp1252) : n.fehler;
}

} // namespace

// Address and mask are numbers and stand on the right. The view is kept by reference and has to
// outlive the control.
VerzeichnisListe::VerzeichnisListe(wxWindow* parent, const Verzeichnisansicht& ansicht)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL),
      ansicht_(ansicht)
{
    for (int s = 0; s < Verzeichnisansicht::SPALTEN; ++s)
        AppendColumn(wxString::FromUTF8(Verzeichnisansicht::ueberschrift(s)),
                     s == Verzeichnisansicht::ADRESSE || s == Verzeichnisansicht::MASKE ? wxLIST_FORMAT_RIGHT
                                                                                       : wxLIST_FORMAT_LEFT,
                     FromDIP(BREITEN[s]));
    // As the overview marks what needs a look.
    gekuerzt_.SetTextColour(wxColour(0xB3, 0x59, 0x00));
}

// The row is the view's, after search and sorting. It is not checked here: folgen() keeps the item
// count equal to the view's rows.
wxString VerzeichnisListe::OnGetItemText(long item, long column) const
{
    return wxString::FromUTF8(ansicht_.text(size_t(item), int(column)));
}

// The control uses the attribute after the return, so it points to a member; mutable, because the
// method is const and the pointer is not.
wxItemAttr* VerzeichnisListe::OnGetItemAttr(long item) const
{
    return ansicht_.gekuerzt(size_t(item)) ? &gekuerzt_ : nullptr;
}

VerzeichnisFenster::VerzeichnisFenster(ZEV_DataLoggerFrm* haupt) : wxFrame(haupt, wxID_ANY, TITEL), haupt_(haupt)
{
    ohne_loeschereignis(this);
    wxPanel* panel = new wxPanel(this);
    WxZusammenfassung = new wxStaticText(panel, wxID_ANY, "");
    WxSuche = new wxTextCtrl(panel, wxID_ANY);
    WxSuche->SetHint("Suchen (Name, Adresse, Datei)");
    WxListe = new VerzeichnisListe(panel, ansicht_);
    WxHinzufuegen = new wxButton(panel, wxID_ANY, L"Hinzufügen...");
    WxAendern = new wxButton(panel, wxID_ANY, L"Ändern...");
    WxEntfernen = new wxButton(panel, wxID_ANY, "Entfernen");
    WxSpeichern = new wxButton(panel, wxID_ANY, "In konfig.vlk speichern");
    WxSpeichernUnter = new wxButton(panel, wxID_ANY, "Speichern unter...");

    wxBoxSizer* knoepfe = new wxBoxSizer(wxHORIZONTAL);
    for (wxButton* knopf : {WxHinzufuegen, WxAendern, WxEntfernen})
        knoepfe->Add(knopf, wxSizerFlags().Border(wxRIGHT, FromDIP(8)));
    // Pushes the two save buttons to the right edge, away from those that edit.
    knoepfe->AddStretchSpacer();
    for (wxButton* knopf : {WxSpeichern, WxSpeichernUnter})
        knoepfe->Add(knopf, wxSizerFlags().Border(wxLEFT, FromDIP(8)));
    wxBoxSizer* spalte = new wxBoxSizer(wxVERTICAL);
    spalte->Add(WxZusammenfassung, wxSizerFlags().Expand().Border(wxALL, FromDIP(6)));
    spalte->Add(WxSuche, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(6)));
    spalte->Add(WxListe, wxSizerFlags(1).Expand());
    spalte->Add(knoepfe, wxSizerFlags().Expand().Border(wxALL, FromDIP(6)));
    panel->SetSizer(spalte);

    WxHinzufuegen->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { hinzufuegen(); });
    WxAendern->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { aendern(); });
    WxEntfernen->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { entfernen(); });
    for (wxButton* knopf : {WxAendern, WxEntfernen}) {
        // The program sends update-UI events only to the windows that ask.
        knopf->SetExtraStyle(knopf->GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
        // Asked again at each update, so the buttons follow the selection without a handler of
        // their own for it.
        knopf->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(gewaehlt() >= 0); });
    }
    // The Konfiguration menu's own commands: the same dialog, the same file.
    WxSpeichern->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { haupt_->Mnuspeichern1012Click(e); });
    WxSpeichernUnter->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { haupt_->Mnuspeichern1010Click(e); });
    // Every keystroke filters anew; folgen() then gives the list its new row count.
    WxSuche->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        ansicht_.suchen(WxSuche->GetValue().utf8_string());
        folgen();
    });
    WxListe->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) {
        // The control keeps its selection by row, and after sorting another record stands there.
        // So the record is remembered, not the row, and looked up again below.
        const long eintrag = gewaehlt();
        ansicht_.sortieren_nach(e.GetColumn());
        // Column and direction are read back from the view, which decides them in
        // sortieren_nach().
        WxListe->ShowSortIndicator(ansicht_.sortierspalte(), ansicht_.aufsteigend());
        folgen();
        if (eintrag >= 0)
            waehlen(uint32_t(eintrag));
    });
    // Enter or a double-click changes the record, Insert adds one, Delete removes it.
    WxListe->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { aendern(); });
    // Other keys are skipped, or the list would lose its own handling of them. With nothing
    // selected, Delete and F2 do nothing, as the methods check for that themselves.
    WxListe->Bind(wxEVT_LIST_KEY_DOWN, [this](wxListEvent& e) {
        if (e.GetKeyCode() == WXK_DELETE)
            entfernen();
        else if (e.GetKeyCode() == WXK_INSERT)
            hinzufuegen();
        else if (e.GetKeyCode() == WXK_F2)
            aendern();
        else
            e.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, &VerzeichnisFenster::OnClose, this);

    platz_ = std::make_unique<Fensterplatz>(this, "Verzeichnis", FromDIP(wxSize(920, 560)));
    // Fills list and summary for the first time; until then the control has a row count of 0.
    folgen();
}

VerzeichnisFenster::~VerzeichnisFenster()
{
    platz_->merken();
}

void VerzeichnisFenster::zeigen()
{
    // Before Show(), so that the user does not see the state from before it was hidden.
    folgen();
    Show();
    Raise();
}

// The view is put in order first, as row count and summary are read from it. Selection and scroll
// position are not touched here.
void VerzeichnisFenster::folgen()
{
    ansicht_.ordnen();
    const long n = long(ansicht_.zeilen());
    WxListe->SetItemCount(n);
    // An unchanged count does not tell the control that texts have changed, hence the explicit
    // refresh. An empty table would give the range 0 to -1.
    if (n > 0)
        WxListe->RefreshItems(0, n - 1);
    const wxString text = wxString::FromUTF8(ansicht_.zusammenfassung());
    // Setting the same label again would repaint it for nothing.
    if (WxZusammenfassung->GetLabel() != text)
        WxZusammenfassung->SetLabel(text);
}

long VerzeichnisFenster::gewaehlt() const
{
    const long z = WxListe->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // Translates the row into the record's index in the table: if record 17 is sorted to the top,
    // row 0 gives 17. A row beyond the view's end counts as no selection.
    return z >= 0 && size_t(z) < ansicht_.zeilen() ? long(ansicht_.eintrag(size_t(z))) : -1;
}

// Finds the row in the order the view has at that moment, so the view has to be current before the
// call.
void VerzeichnisFenster::waehlen(uint32_t eintrag)
{
    const long alt = WxListe->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (alt >= 0)
        WxListe->SetItemState(alt, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    const size_t z = ansicht_.zeile_von(eintrag);
    // A record the search hides has no row. The old selection is already cleared then, and nothing
    // is selected.
    if (z >= ansicht_.zeilen())
        return;
    WxListe->SetItemState(long(z), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                          wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    WxListe->EnsureVisible(long(z));
}

void VerzeichnisFenster::hinzufuegen()
{
    // Filled inside the check below and used only after the dialog was confirmed; should the check
    // run several times, the last run's values stand.
    Umbenennung benannt;
    // Three checks in turn, each giving its own reason: the name, the address, and
    // eintrag_anlegen(). An empty text from the last one means the record is in the table.
    const bool ok = eintrag_erfragen(this, L"Eintrag hinzufügen", false, Eintragswerte{}, [&](const Eintragswerte& w) {
        return mit_name(w, [&](const std::string& name) {
            const Adresspruefung a = adresse_pruefen(w.adresse);
            benannt = {name_text(NAME_UNBEKANNT), cp1252_to_utf8(name), a.adresse};
            return a.fehler.empty() ? eintrag_anlegen(name, a.adresse, uint8_t(w.mask)) : a.fehler;
        });
    });
    if (!ok)
        return;
    // An unknown sender's row of that address takes the name, as when it is named from the overview.
    haupt_->verzeichnis_bearbeitet({benannt});
    // The new record is the last one in the table.
    waehlen(tn - 1);
}

void VerzeichnisFenster::aendern()
{
    const long i = gewaehlt();
    if (i < 0)
        return;
    const Teilnehmer& t = teilnehmer[i];
    const uint32_t adresse = adresse_wert(t.adr0, t.adr1, t.adr2, t.adr3);
    // A copy of the old name, taken before eintrag_aendern() runs, because the main window is
    // later told both the old and the new one.
    const std::string alt = cp1252_to_utf8(t.name);
    const Eintragswerte werte{alt, std::to_string(adresse), t.mask};
    std::string neu;
    // Only name and mask are passed on; the address is shown, but the record keeps the one it has.
    const bool ok = eintrag_erfragen(this, L"Eintrag ändern", true, werte, [&](const Eintragswerte& w) {
        return mit_name(w, [&](const std::string& name) {
            neu = cp1252_to_utf8(name);
            return eintrag_aendern(uint32_t(i), name, uint8_t(w.mask));
        });
    });
    if (!ok)
        return;
    haupt_->verzeichnis_bearbeitet({{alt, neu, adresse}});
    // A change leaves the record at its index, though its row may differ if the list is sorted by
    // name.
    waehlen(uint32_t(i));
}

void VerzeichnisFenster::entfernen()
{
    const long i = gewaehlt();
    if (i < 0)
        return;
    // A reference into the table, used for the question only: after the removal it would no longer
    // stand for this record.
    const Teilnehmer& t = teilnehmer[i];
    // The quotation marks are written as UTF-8 bytes, matching FromUTF8(). "No" is the default, so
    // a hasty Enter removes nothing.
    wxMessageDialog frage(this,
                          wxString::FromUTF8("Eintrag \xE2\x80\x9E" + cp1252_to_utf8(t.name) + "\xE2\x80\x9C (Adresse " +
                                             std::to_string(adresse_wert(t.adr0, t.adr1, t.adr2, t.adr3)) +
                                             ", Maske " + std::to_string(t.mask) + ") entfernen?"),
                          TITEL, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    frage.SetYesNoLabels("Entfernen", "Behalten");
    if (frage.ShowModal() != wxID_YES)
        return;
    // Indices behind it move down by one. With ten records, removing index 3 selects 3 again, the
    // former 4; removing index 9 selects 8.
    eintrag_entfernen(uint32_t(i));
    // No renaming to pass on, but the main window still has to learn that the table changed.
    haupt_->verzeichnis_bearbeitet({});
    // The record that took its place, or the last one.
    if (tn > 0)
        waehlen(std::min(uint32_t(i), tn - 1));
}

void VerzeichnisFenster::OnClose(wxCloseEvent& event)
{
    // A close that cannot be refused, as when the program is forced to end, destroys the window
    // for real.
    if (!event.CanVeto()) {
        Destroy();
        return;
    }
    event.Veto();
    // The place is kept now as well, since the destructor may run much later.
    platz_->merken();
    Hide();
}
