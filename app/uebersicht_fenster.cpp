/*
 * Shows the model of participants in a virtual list and turns the user's commands into changes of
 * the model, of the running inspection or into files. A timer calls folgen(), which compares the
 * model's state number with the one last shown and repaints what differs; methods that change
 * something outside the model set gezeigt_ to UINT64_MAX first, so that folgen() does not return
 * early. The list holds no texts of its own: it reads them from the model by row and column.
 * zeigen() has to run before a save or report, because it makes the file dialogs they use.
 */
#include "app/uebersicht_fenster.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/wrapsizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>

#include "app/desktop_meldungen.h"
#include "app/dialog_pfad.h"
#include "app/einstellungen.h"
#include "app/hintergrund.h"
#include "app/pruefung_dialog.h"
#include "app/pruefbericht_befehl.h"
#include "app/schreibfehler.h"
#include "app/version.h"
#include "common/ortszeit.h"
#include "common/textfile.h"
#include "overview/bericht_html.h"
#include "overview/exportformat.h"
#include "overview/farben.h"
#include "overview/uebersicht.h"
#include "overview/uebersicht_csv.h"
#include "overview/uebersicht_xlsx.h"
#include "common/programm.h"

namespace {

// A change after a quiet spell shows within a tenth of a second. In a stream
// the list follows twice a second: an update repaints the rows in sight that
// changed, in a stream sorted by time most of them.
constexpr int FOLGEN_MS = 100;
// Measured from the last update that found a change, so ticks without one do not delay the next.
// With an update at 0 ms, a change at 120 ms waits for the first tick at or after 500 ms; a change
// after 900 quiet ms is shown at the next tick.
constexpr std::chrono::milliseconds FOLGEN_ABSTAND{500};
const char SCHWELLE_SCHLUESSEL[] = "Uebersicht/SignalSchwelle";

// The wall clock in ms since 1970, as the store keeps its times.
int64_t jetzt_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Widths are in device-independent pixels and go through FromDIP where the columns are made.
struct Spaltenform {
    int breite;
    wxListColumnFormat ausrichtung;
};
// Numbers right-aligned, so their digits line up.
const Spaltenform SPALTEN[Uebersicht::SPALTEN] = {
    {180, wxLIST_FORMAT_LEFT},  {80, wxLIST_FORMAT_RIGHT},  {90, wxLIST_FORMAT_RIGHT},
    {140, wxLIST_FORMAT_LEFT},  {140, wxLIST_FORMAT_LEFT},  {60, wxLIST_FORMAT_RIGHT},
    {80, wxLIST_FORMAT_RIGHT},  {80, wxLIST_FORMAT_RIGHT},  {170, wxLIST_FORMAT_LEFT},
    {260, wxLIST_FORMAT_LEFT},
};

} // namespace

// The position of a column in the list is its number in the model, since OnGetItemText passes it
// on unchanged. Columns therefore have to be appended in the model's order, without gaps.
UebersichtListe::UebersichtListe(wxWindow* parent, const Uebersicht& modell)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL),
      modell_(modell)
{
    for (int s = 0; s < Uebersicht::SPALTEN; ++s)
        AppendColumn(Uebersicht::ueberschrift(s), SPALTEN[s].ausrichtung, FromDIP(SPALTEN[s].breite));
    // These follow the fixed columns and take their headings from the model object. The receivers'
    // columns from JE_EMPFAENGER on are left to spalten_anpassen().
    for (int s = Uebersicht::SPALTEN; s < Uebersicht::JE_EMPFAENGER; ++s)
        AppendColumn(wxString::FromUTF8(modell.spaltenname(s)), s == Uebersicht::BESTER ? wxLIST_FORMAT_LEFT
                                                                                         : wxLIST_FORMAT_RIGHT,
                     FromDIP(s == Uebersicht::BESTER ? 140 : 80));
    // The colours the workbook and the report give these rows too.
    const auto farbe = [](Uebersicht::Hervorhebung h) {
        // The colour is packed as 0xRRGGBB: 0x112233 gives red 0x11, green 0x22 and blue 0x33, the
        // casts cutting off the higher bits.
        const uint32_t rgb = zeilenfarbe(h);
        return wxColour(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
    };
    rot_.SetTextColour(farbe(Uebersicht::Hervorhebung::FLAG));
    grau_.SetTextColour(farbe(Uebersicht::Hervorhebung::NICHT_GEHOERT));
    auffaellig_.SetTextColour(farbe(Uebersicht::Hervorhebung::AUFFAELLIG));
    selbst_zeichnen();
}

wxString UebersichtListe::OnGetItemText(long item, long column) const
{
    return wxString::FromUTF8(modell_.text(size_t(item), int(column)));
}

// The pointers lead to members that live as long as the list, so nothing is allocated while
// painting. They are mutable because this method is const but has to return a non-const pointer.
// With nullptr the row keeps the list's normal colours.
wxItemAttr* UebersichtListe::OnGetItemAttr(long item) const
{
    switch (modell_.hervorhebung(size_t(item))) {
    case Uebersicht::Hervorhebung::FLAG: return &rot_;
    case Uebersicht::Hervorhebung::AUFFAELLIG: return &auffaellig_;
    case Uebersicht::Hervorhebung::NICHT_GEHOERT: return &grau_;
    default: return nullptr;
    }
}

// Keeps references to the model and the inspection, so both have to outlive the window. The last
// two callbacks may be empty and are tested before each call; the other three are called untested
// and have to be set.
UebersichtFenster::UebersichtFenster(wxWindow* parent, Uebersicht& modell,
                                     std::function<bool(const Pfad&)> speichern_erlaubt,
                                     std::function<void(const std::string&, uint32_t)> verlauf_oeffnen,
                                     std::function<void(wxWindow*, const std::string&, uint32_t)> sender_aufnehmen,
                                     LaufendePruefung& pruefung,
                                     std::function<void(const Pruefdaten&, const std::string&)> neue_pruefung,
                                     std::function<void(const Handurteil&)> urteil_gesetzt)
    : wxFrame(parent, wxID_ANY, wxString::FromUTF8("Teilnehmer\xC3\xBC" "bersicht")), modell_(modell),
      speichern_erlaubt_(std::move(speichern_erlaubt)), verlauf_oeffnen_(std::move(verlauf_oeffnen)),
      sender_aufnehmen_(std::move(sender_aufnehmen)), pruefung_(pruefung),
      neue_pruefung_(std::move(neue_pruefung)), urteil_gesetzt_(std::move(urteil_gesetzt))
{
    ohne_loeschereignis(this);
    wxPanel* panel = new wxPanel(this);
    WxZusammenfassung = new Meldungszeile(panel);
    WxListe = new UebersichtListe(panel, modell_);
    // The literal is split after \xBC because a hex escape takes in every hex digit that follows,
    // and the f of "fung" is one.
    WxNeuePruefung = new wxButton(panel, wxID_ANY, wxString::FromUTF8("Neue Pr\xC3\xBC" "fung..."));
    WxSpeichern = new wxButton(panel, wxID_ANY, "Speichern...");
    WxBericht = new wxButton(panel, wxID_ANY, "Bericht...");
    if (pruefbericht_moeglich())
        WxPruefbericht = new wxButton(panel, wxID_ANY, wxString::FromUTF8("Pr\xC3\xBC" "fbericht (PDF)..."));
    {
        // The setting is read before the spin control is made, so the control starts with the
        // value the model holds. Without a stored value the model keeps its own, and the log stays
        // quiet about an unreadable one.
        wxLogNull still;
        modell_.set_signal_schwelle(int(einstellungen()->ReadLong(SCHWELLE_SCHLUESSEL, modell_.signal_schwelle())));
    }
    wxStaticText* schwelle_text = new wxStaticText(panel, wxID_ANY, "Schwaches Signal unter");
    WxSchwelle = new wxSpinCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 255,
                                modell_.signal_schwelle());

    WxJeEmpfaenger = new wxCheckBox(panel, wxID_ANY, wxString::FromUTF8("Signal je Empf\xC3\xA4nger"));
    WxBenachrichtigen = new wxCheckBox(panel, wxID_ANY, "Benachrichtigungen");
    WxTon = new wxCheckBox(panel, wxID_ANY, "Ton");
    const Meldeeinstellungen melden = meldeeinstellungen_lesen();
    WxBenachrichtigen->SetValue(melden.an);
    WxTon->SetValue(melden.ton);
    WxTon->Enable(melden.an);

    // A narrow window (beside the main one on a laptop) puts the threshold on a line of its own.
    wxWrapSizer* knoepfe = new wxWrapSizer(wxHORIZONTAL);
    // WxPruefbericht stays null where no PDF record can be written, hence the test.
    for (wxButton* knopf : {WxNeuePruefung, WxSpeichern, WxBericht, WxPruefbericht})
        if (knopf)
            knoepfe->Add(knopf, wxSizerFlags().Border(wxRIGHT | wxBOTTOM, FromDIP(8)));
    // Label, threshold and checkbox share a sizer of their own, so the wrap sizer moves them to
    // the next line together instead of parting the label from its field.
    wxBoxSizer* schwelle = new wxBoxSizer(wxHORIZONTAL);
    schwelle->AddSpacer(FromDIP(16));
    schwelle->Add(schwelle_text, wxSizerFlags().Center().Border(wxRIGHT, FromDIP(6)));
    schwelle->Add(WxSchwelle);
    schwelle->AddSpacer(FromDIP(16));
    schwelle->Add(WxJeEmpfaenger, wxSizerFlags().Center());
    knoepfe->Add(schwelle, wxSizerFlags().Border(wxBOTTOM, FromDIP(8)));
    wxBoxSizer* benachrichtigen = new wxBoxSizer(wxHORIZONTAL);
    benachrichtigen->AddSpacer(FromDIP(16));
    benachrichtigen->Add(WxBenachrichtigen, wxSizerFlags().Center().Border(wxRIGHT, FromDIP(6)));
    benachrichtigen->Add(WxTon, wxSizerFlags().Center());
    knoepfe->Add(benachrichtigen, wxSizerFlags().Border(wxBOTTOM, FromDIP(8)));
    wxBoxSizer* spalte = new wxBoxSizer(wxVERTICAL);
    spalte->Add(WxZusammenfassung, wxSizerFlags().Expand().Border(wxALL, FromDIP(6)));
    spalte->Add(WxListe, wxSizerFlags(1).Expand());
    spalte->Add(knoepfe, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, FromDIP(6)));
    panel->SetSizer(spalte);

    // Ctrl+S saves and Ctrl+P makes the report while this window has the focus,
    // as the buttons do; Ctrl+N names an unknown sender and Ctrl+U sets a
    // directory participant's verdict, as their context menus do.
    const int aufnehmen_id = NewControlId(), urteil_id = NewControlId();
    wxAcceleratorEntry kuerzel[4] = {{wxACCEL_CTRL, 'S', WxSpeichern->GetId()},
                                     {wxACCEL_CTRL, 'P', WxBericht->GetId()},
                                     {wxACCEL_CTRL, 'N', aufnehmen_id},
                                     {wxACCEL_CTRL, 'U', urteil_id}};
    SetAcceleratorTable(wxAcceleratorTable(4, kuerzel));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { aufnehmen(); }, aufnehmen_id);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { urteil_setzen(); }, urteil_id);
    // Offers one command by the kind of row: naming for a sender without a name, the verdict for a
    // directory participant, and no menu for the rest.
    WxListe->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this, aufnehmen_id, urteil_id](wxListEvent& event) {
        const size_t zeile = size_t(event.GetIndex());
        // The list learns a new row count only in folgen(), so its index can be past the model's
        // end until then. An index of -1 becomes the largest size_t and is turned away here too.
        if (zeile >= modell_.zeilen())
            return;
        const bool unbenannt = modell_.unbenannt(zeile);
        if (!unbenannt && !modell_.teilnehmerstand(zeile).verzeichnis)
            return;
        // The command takes the row the menu was opened on.
        WxListe->SetItemState(event.GetIndex(), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                              wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        wxMenu menu;
        if (unbenannt)
            menu.Append(aufnehmen_id, "Ins Verzeichnis aufnehmen...\tCtrl+N");
        else
            menu.Append(urteil_id, "Urteil setzen...\tCtrl+U");
        // A choice arrives at this window as a menu event with the same id that the shortcut
        // sends, so the two Binds above serve both ways.
        PopupMenu(&menu);
    });
    // The shortcut comes as a menu event carrying the button's id, the click as a button event.
    // Both have to be bound for each action.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { speichern(); }, WxSpeichern->GetId());
    WxSpeichern->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { speichern(); });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { bericht(); }, WxBericht->GetId());
    WxBericht->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { bericht(); });
    WxNeuePruefung->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { pruefung_beginnen(); });
    if (WxPruefbericht)
        WxPruefbericht->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { pruefbericht(); });
    WxSchwelle->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& event) { schwelle_setzen(event.GetPosition()); });
    // The checkbox does not touch the model, so its state number stays the same; without the reset
    // folgen() would return before it gets to the columns.
    WxJeEmpfaenger->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        gezeigt_ = UINT64_MAX;
        folgen();
    });
    // Both boxes are written at each click. The sound box is greyed while notifications are off
    // but keeps its tick, which counts again once they are turned on.
    for (wxCheckBox* box : {WxBenachrichtigen, WxTon})
        box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            WxTon->Enable(WxBenachrichtigen->GetValue());
            meldeeinstellungen_schreiben({WxBenachrichtigen->GetValue(), WxTon->GetValue()});
        });
    WxListe->Bind(wxEVT_LIST_COL_CLICK, &UebersichtFenster::OnSpalte, this);
    // A double-click or Enter on a row opens that participant's history.
    WxListe->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) {
        const size_t zeile = size_t(event.GetIndex());
        if (zeile >= modell_.zeilen())
            return;
        const Teilnehmerstand& t = modell_.teilnehmerstand(zeile);
        // The shared row of further unknown senders has no address of its own.
        if (!t.sammel)
            verlauf_oeffnen_(t.name, t.adresse);
    });
    Bind(wxEVT_CLOSE_WINDOW, &UebersichtFenster::OnClose, this);
    // Ticks every FOLGEN_MS but follows only when FOLGEN_ABSTAND has passed. The steady clock is
    // used because a change of the system time must not stall or hurry the list.
    WxTimerFolgen.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (std::chrono::steady_clock::now() - letzte_folge_ >= FOLGEN_ABSTAND)
            folgen();
    });

    platz_ = std::make_unique<Fensterplatz>(this, "Uebersicht", FromDIP(wxSize(1110, 640)));
}

// The dialogs are null when zeigen() was never called, and deleting a null pointer does nothing.
UebersichtFenster::~UebersichtFenster()
{
    platz_->merken();
    // A file dialog is no child window on every platform.
    delete WxSaveDialog;
    delete WxBerichtDialog;
    delete WxPruefberichtDialog;
}

// The model gets the current time and the list is brought up to date before Show(), so the window
// does not appear with old rows. On a window already open this raises it and restarts the timer.
void UebersichtFenster::zeigen()
{
    modell_.pruefen(std::time(nullptr));
    folgen();
    Show();
    Raise();
    if (!WxSaveDialog) {
        // Made once the window shows: a dialog made for a hidden window takes
        // whichever other window is active as its parent (the directory
        // window, say), and would outlive it. They start where the main
        // window's dialogs start (see there), then in the folder last chosen.
        wxLogNull still;
        const wxString start = wxGetCwd();
        WxSaveDialog = new wxFileDialog(this, "Speichern unter...", start, "", EXPORT_FILTER,
                                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        WxBerichtDialog = new wxFileDialog(this, "Speichern unter...", start, "", "*.html",
                                           wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        WxPruefberichtDialog = new wxFileDialog(this, "Speichern unter...", start, "", "*.pdf",
                                                wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    }
    WxTimerFolgen.Start(FOLGEN_MS);
}

// Cheap when nothing changed, so it can be called freely: by the timer, after a command and before
// a file is written. The state is noted first, then the rows are ordered, and only after that are
// their count and their changes read, because row numbers refer to the new order.
void UebersichtFenster::folgen()
{
    if (modell_.stand() == gezeigt_)
        return;
    gezeigt_ = modell_.stand();
    letzte_folge_ = std::chrono::steady_clock::now();
    modell_.ordnen();
    spalten_anpassen();
    const long n = long(modell_.zeilen());
    // With another count, rows may have moved anywhere, so all are marked for repainting. An empty
    // list has no valid range to refresh: it would be 0 to -1.
    if (WxListe->GetItemCount() != n) {
        WxListe->SetItemCount(n);
        if (n > 0)
            WxListe->RefreshItems(0, n - 1);
    } else {
        // Only the rows in sight that show something else; the header stays.
        const long oben = WxListe->GetTopItem();
        // One row more than a full page, for the row cut off at the bottom edge. With top row 20,
        // 15 rows a page and 100 rows, 20 to 35 are looked at; with 30 rows it ends at 29.
        const long ende = std::min(n, oben + WxListe->GetCountPerPage() + 1);
        for (long z = oben; z < ende; ++z) {
            if (!modell_.zeile_geaendert(size_t(z)))
                continue;
            long bis = z;
            // Neighbouring changed rows become one refresh: if 22, 23 and 24 changed,
            // RefreshItems(22, 24) is called once and the loop goes on at 25.
            while (bis + 1 < ende && modell_.zeile_geaendert(size_t(bis + 1)))
                ++bis;
            WxListe->RefreshItems(z, bis);
            z = bis;
        }
    }
    const wxString text = wxString::FromUTF8(modell_.zusammenfassung()) + hinweis_;
    // Setting the same text again would only cause needless layout and painting.
    if (WxZusammenfassung->GetLabel() != text)
        WxZusammenfassung->SetLabel(text);
}

long UebersichtFenster::gewaehlt() const
{
    return WxListe->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

// Ctrl+N gets here without the context menu, so the selection and the kind of row are tested
// again. Without a fitting row nothing happens.
void UebersichtFenster::aufnehmen()
{
    const long zeile = gewaehlt();
    if (zeile < 0 || !modell_.unbenannt(size_t(zeile)))
        return;
    const Teilnehmerstand& t = modell_.teilnehmerstand(size_t(zeile));
    sender_aufnehmen_(this, t.name, t.adresse);
}

// Receivers' columns are added and removed at the end only, so the fixed ones keep their numbers
// and widths. If two receivers are shown and a third turns up, soll is one more than ist and a
// single column is appended. With the checkbox off, soll is JE_EMPFAENGER and all of them go.
void UebersichtFenster::spalten_anpassen()
{
    const int soll = Uebersicht::JE_EMPFAENGER + (WxJeEmpfaenger->GetValue() ? int(modell_.empfaenger().size()) : 0);
    int ist = WxListe->GetColumnCount();
    if (ist == soll)
        return;
    while (ist > soll)
        WxListe->DeleteColumn(--ist);
    for (; ist < soll; ++ist)
        WxListe->AppendColumn(wxString::FromUTF8(modell_.spaltenname(ist)), wxLIST_FORMAT_RIGHT, FromDIP(110));
    WxListe->Refresh();
}

void UebersichtFenster::OnSpalte(wxListEvent& event)
{
    modell_.sortieren_nach(event.GetColumn());
    // The arrow is read back from the model, which decides on column and direction, instead of
    // being worked out from the click.
    WxListe->ShowSortIndicator(modell_.sortierspalte(), modell_.aufsteigend());
    folgen();
}

// A close that cannot be vetoed really destroys the window. Otherwise the timer stops, so a hidden
// list costs nothing, and zeigen() starts it again.
void UebersichtFenster::OnClose(wxCloseEvent& event)
{
    if (!event.CanVeto()) {
        Destroy();
        return;
    }
    // Its counts live on with the main window: closing only hides it.
    event.Veto();
    WxTimerFolgen.Stop();
    platz_->merken();
    Hide();
}

void UebersichtFenster::schwelle_setzen(int schwelle)
{
    modell_.set_signal_schwelle(schwelle);
    wxLogNull still;
    // Stores what the model reports after the change, not the argument, so the setting and the
    // model agree.
    einstellungen()->Write(SCHWELLE_SCHLUESSEL, modell_.signal_schwelle());
    folgen();
}

void UebersichtFenster::speichern()
{
    const std::time_t jetzt = std::time(nullptr);
    const std::tm heute = ortszeit(jetzt);
    // The dialog object is kept between saves, so this is the file type chosen last time; it only
    // decides the suggested name's ending. Index 1, the second filter, stands for CSV.
    const bool csv = WxSaveDialog->GetFilterIndex() == 1;
    WxSaveDialog->SetFilename(uebersicht_dateiname("ZEV_teilnehmer_", heute, csv ? ".csv" : ".xlsx"));
    Pfad pfad = dialog_waehlen(WxSaveDialog);
    if (pfad.empty() || !speichern_erlaubt_(pfad))
        return;
    // The filter is asked again because the user may have changed it in the dialog.
    const Exportformat format = exportformat_waehlen(pfad, WxSaveDialog->GetFilterIndex());
    // What the list shows once it has caught up, in its order.
    folgen();
    bool ok;
    if (format == Exportformat::XLSX) {
        ok = uebersicht_xlsx_speichern(modell_, {ZEV_PRODUKT " " ZEV_VERSION, zeitpunkt(heute)}, pfad);
    } else {
        const std::string bytes = uebersicht_csv(modell_);
        // A short write, on a full disk for instance, makes the callback return false, so
        // datei_ersetzen learns that the content is incomplete.
        ok = datei_ersetzen(pfad, [&bytes](std::FILE* f) {
            return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        });
    }
    if (!ok)
        schreibfehler_melden(this);
}

// Worked out anew at each call from the model and the inspection as they are now. Nothing is
// cached, so a result needed from before a reset has to be fetched before it.
Pruefergebnis UebersichtFenster::ergebnis() const
{
    return pruefergebnis(modell_.standort(), pruefung_.daten, pruefung_.hand);
}

void UebersichtFenster::pruefung_beginnen()
{
    // A walk's counts are gone for good: one click next to "Speichern..." must not do it.
    wxMessageDialog frage(this, L"Übersicht zurücksetzen? Alle Zählerstände, Signalwerte und Hinweise gehen verloren.",
                          GetTitle(), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    frage.SetYesNoLabels("Ja", "Nein");
    if (frage.ShowModal() != wxID_YES)
        return;
    // The site's data as the last inspection had them, the next date moved on.
    Pruefdaten angebot = pruefung_.daten;
    // angebot is a copy: cancelling the dialog leaves the running inspection as it was.
    angebot.naechste = termin_in_drei_monaten(jetzt_ms());
    PruefungDialog dialog(this, angebot);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // It begins when the walk is reset, not when the dialog opened.
    Pruefdaten daten = dialog.daten();
    daten.beginn_ms = jetzt_ms();
    // Has to come before the two resets below, as ergebnis() reads both the counts and the old
    // hand verdicts.
    const std::string urteil_der_alten = gesamturteil_wort(ergebnis().gesamt);
    modell_.zuruecksetzen();
    // The empty list drops the hand verdicts, which belonged to the inspection that ended.
    pruefung_ = LaufendePruefung{0, daten, {}};
    if (neue_pruefung_)
        neue_pruefung_(daten, urteil_der_alten);
    folgen();
}

// Reached by Ctrl+U as well as from the menu, so the row is checked here again; rows that are not
// in the directory take no verdict.
void UebersichtFenster::urteil_setzen()
{
    const long zeile = gewaehlt();
    if (zeile < 0 || size_t(zeile) >= modell_.zeilen())
        return;
    const Teilnehmerstand& t = modell_.teilnehmerstand(size_t(zeile));
    if (!t.verzeichnis)
        return;
    // Offers what counts now: the verdict set before, or the telegrams' own.
    Urteil urteil;
    std::string bemerkung;
    if (const Handurteil* h = pruefung_.handurteil(t.name, t.adresse)) {
        urteil = h->urteil;
        bemerkung = h->bemerkung;
    } else {
        // urteil_von fills in reasons as well, but the dialog is given only the verdict, with an
        // empty remark.
        std::vector<Mangelgrund> gruende;
        urteil = urteil_von(t, modell_.standort().telegramme() > 0, gruende);
    }
    HandurteilDialog dialog(this, wxString::FromUTF8(t.name) + " (" + std::to_string(t.adresse) + ")", urteil,
                            bemerkung);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const Handurteil h{t.name, t.adresse, dialog.urteil(), dialog.bemerkung(), jetzt_ms()};
    // Added at the end; an earlier verdict for the same participant is not removed here.
    pruefung_.hand.push_back(h);
    if (urteil_gesetzt_)
        urteil_gesetzt_(h);
    // The verdict is kept in the inspection, not in the model, so the state number alone would not
    // make folgen() run through.
    gezeigt_ = UINT64_MAX;
    folgen();
}

// Cancelling or a refused path ends it without a message from here. The model is brought up to
// date after the dialog, since telegrams may have come in while it was open.
void UebersichtFenster::pruefbericht()
{
    WxPruefberichtDialog->SetFilename(uebersicht_dateiname("ZEV_pruefbericht_", ortszeit(std::time(nullptr)), ".pdf"));
    const Pfad pfad = dialog_waehlen(WxPruefberichtDialog);
    if (pfad.empty() || !speichern_erlaubt_(pfad))
        return;
    folgen();
    if (!pruefbericht_speichern(ergebnis(), pfad)) {
        schreibfehler_melden(this);
        return;
    }
    // Said in the summary line: no message box interrupts the walk.
    hinweis_ = wxString::FromUTF8(" \xC2\xB7 Pr\xC3\xBC" "fbericht gespeichert: ") + WxPruefberichtDialog->GetPath();
    gezeigt_ = UINT64_MAX;
    folgen();
}

// Goes the same way as the PDF record, but writes HTML text and then hands the file to the
// browser.
void UebersichtFenster::bericht()
{
    const std::time_t jetzt = std::time(nullptr);
    const std::tm heute = ortszeit(jetzt);
    WxBerichtDialog->SetFilename(uebersicht_dateiname("ZEV_bericht_", heute, ".html"));
    const Pfad pfad = dialog_waehlen(WxBerichtDialog);
    if (pfad.empty() || !speichern_erlaubt_(pfad))
        return;
    folgen();
    if (!text_schreiben(pfad, bericht_html(modell_, {ZEV_PRODUKT " " ZEV_VERSION, zeitpunkt(heute)}, ergebnis()))) {
        schreibfehler_melden(this);
        return;
    }
    // The browser prints it or saves it as PDF. Without one it is saved all the
    // same: the summary line says where, no message box interrupts the walk.
    const wxString name = WxBerichtDialog->GetPath();
    // Holds until the method returns, so a browser that fails to start does not bring up a log
    // message on top of the note in the summary line.
    wxLogNull still;
    // The path is turned into a file URL, in which a space becomes %20, for example. A successful
    // start also clears the note left by an earlier report.
    hinweis_ = wxLaunchDefaultBrowser(wxFileName::FileNameToURL(wxFileName(name)))
                   ? wxString()
                   : wxString::FromUTF8(" \xC2\xB7 Bericht gespeichert: ") + name;
    gezeigt_ = UINT64_MAX;
    folgen();
}
