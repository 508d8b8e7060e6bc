#include "app/frame.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <utility>

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/log.h>

#include "app/archiv_start.h"
#include "app/bildlauf.h"
#include "app/desktop_meldungen.h"
#include "app/dialog_pfad.h"
#include "app/hintergrund.h"
#include "app/ids.h"
#include "app/pruefung_dialog.h"
#include "app/uebersicht_fenster.h"
#include "app/verlauf_fenster.h"
#include "app/version.h"
#include "broker/ausgang.h"
#include "broker/broker_einstellungen.h"
#include "broker/veroeffentlicher.h"
#include "calllog/journal.h"
#include "calllog/log_grid.h"
#include "calllog/log_renderer.h"
#include "calllog/log_table.h"
#include "directory/directory_file.h"
#include "overview/uebersicht.h"
#include "receiver/link.h"
#include "receiver/reader_thread.h"
#include "common/programm.h"

namespace {

// At most ten display updates a second, however fast rows arrive: every
// update draws its new rows.
constexpr std::chrono::milliseconds ANZEIGE_ABSTAND{100};
// The supervision's pace: an alive message is overdue to the second.
constexpr int AUFSICHT_MS = 1000;
// The row label column's width as long as the row numbers fit in it.
constexpr int ZEILENKOPF_BREITE = 30;

LogGrid& log_grid(wxGrid* grid)
{
    return static_cast<LogGrid&>(*grid);
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(ZEV_DataLoggerFrm, wxFrame)
    EVT_COMMAND(READER_EVENT_ID, wxEVT_COMMAND_TEXT_UPDATED, ZEV_DataLoggerFrm::onNumberUpdate)
    EVT_CLOSE(ZEV_DataLoggerFrm::OnClose)
    EVT_MENU(ID_MNU_LOG_OPEN, ZEV_DataLoggerFrm::Mnusubmenuitem51006Click)
    EVT_MENU(ID_MNU_LOG_SAVE, ZEV_DataLoggerFrm::Mnusubmenuitem61007Click)
    EVT_MENU(ID_MNU_EXIT, ZEV_DataLoggerFrm::Mnubeenden1008Click)
    EVT_MENU(ID_MNU_CONFIG_OPEN, ZEV_DataLoggerFrm::Mnusubmenuitem31004Click)
    EVT_MENU(ID_MNU_CONFIG_SAVE, ZEV_DataLoggerFrm::Mnuspeichern1012Click)
    EVT_MENU(ID_MNU_CONFIG_SAVE_AS, ZEV_DataLoggerFrm::Mnuspeichern1010Click)
    EVT_MENU(ID_MNU_PAG_ADD, ZEV_DataLoggerFrm::Mnupagdateihinzufgen1011Click)
    EVT_MENU(ID_MNU_UEBERSICHT, ZEV_DataLoggerFrm::Mnuteilnehmeruebersicht1013Click)
    EVT_MENU(ID_MNU_BROKER, ZEV_DataLoggerFrm::Mnubroker1015Click)
    EVT_MENU(ID_MNU_VERZEICHNIS, ZEV_DataLoggerFrm::Mnuteilnehmerverzeichnis1030Click)
    EVT_MENU(ID_MNU_PRUEFUNGEN, ZEV_DataLoggerFrm::Mnupruefungen1031Click)
    EVT_MENU(ID_MNU_SUCHEN, ZEV_DataLoggerFrm::Mnusuchen1020Click)
    EVT_MENU(ID_MNU_WEITERSUCHEN, ZEV_DataLoggerFrm::Mnuweitersuchen1021Click)
    EVT_MENU(ID_MNU_RUECKWAERTS, ZEV_DataLoggerFrm::Mnurueckwaerts1022Click)
    EVT_TIMER(ID_TIMER_CONNECT, ZEV_DataLoggerFrm::WxTimerConnectTimer)
    EVT_TIMER(ID_TIMER_ANZEIGE, ZEV_DataLoggerFrm::WxTimerAnzeigeTimer)
    EVT_DPI_CHANGED(ZEV_DataLoggerFrm::OnDpiChanged)
wxEND_EVENT_TABLE()
// clang-format on

ZEV_DataLoggerFrm::ZEV_DataLoggerFrm(wxWindow* parent, wxWindowID id, const wxString& title,
                                     const wxPoint& position, const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style),
      // With a broker the journal also writes what is to be published.
      journal(journal_starten(broker_einstellungen().an ? ausgang_beilage(broker_einstellungen().empfaenger)
                                                        : Journal::Beilage{},
                              ausgang_ungesendet)),
      uebersicht_(std::make_unique<Uebersicht>()), meldungen_(std::make_unique<DesktopMeldungen>(*uebersicht_))
{
    ohne_loeschereignis(this);
    CreateGUIControls();
    broker_starten();
    aufsicht_takt_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        const Zeit_ms jetzt = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
        uebersicht_->pruefen(std::time_t(sekunde_von(jetzt)));
        meldungen_->takt(jetzt);
    });
    aufsicht_takt_.Start(AUFSICHT_MS);
}

ZEV_DataLoggerFrm::~ZEV_DataLoggerFrm()
{
    // The message dialog is no child window on every platform, so all dialogs go explicitly.
    for (wxDialog* dialog : std::initializer_list<wxDialog*>{WxLogSaveDialog, WxSavePromptDialog,
                                                            WxConfigOpenDialog, WxConfigSaveDialog,
                                                            WxPagOpenDialog, WxLogOpenDialog})
        delete dialog;
    delete WxTimerConnect;
    delete WxTimerAnzeige;
}

ZEV_DataLoggerFrm* hauptfenster_zeigen()
{
    auto* frame = new ZEV_DataLoggerFrm(nullptr, ID_ZEV_DATALOGGERFRM, ZEV_TITEL, wxDefaultPosition, wxDefaultSize,
                                        wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX);
    wxTheApp->SetTopWindow(frame);
    frame->Show(true);
    return frame;
}

LogTable* ZEV_DataLoggerFrm::log_table() const
{
    return static_cast<LogTable*>(WxLogGrid->GetTable());
}

Pfad ZEV_DataLoggerFrm::datei_waehlen(wxFileDialog* dialog)
{
    // The dialog's path, not folder and name: a typed path may lead out of the
    // folder the dialog started in.
    return dialog_waehlen(dialog);
}

void ZEV_DataLoggerFrm::CreateGUIControls()
{
    WxMenuBar = new wxMenuBar();
    wxMenu* datei = new wxMenu();
    datei->Append(ID_MNU_LOG_OPEN, L"Öffnen", "", wxITEM_NORMAL);
    datei->Append(ID_MNU_LOG_SAVE, "Speichern", "", wxITEM_NORMAL);
    datei->Append(ID_MNU_EXIT, "Beenden", "", wxITEM_NORMAL);
    WxMenuBar->Append(datei, "Datei");
    wxMenu* konfiguration = new wxMenu();
    konfiguration->Append(ID_MNU_CONFIG_OPEN, L"Öffnen", "", wxITEM_NORMAL);
    konfiguration->Append(ID_MNU_CONFIG_SAVE, "Speichern", "", wxITEM_NORMAL);
    konfiguration->Append(ID_MNU_CONFIG_SAVE_AS, "Speichern unter...", "", wxITEM_NORMAL);
    konfiguration->Append(ID_MNU_PAG_ADD, L".pag Datei Hinzufügen", "", wxITEM_NORMAL);
    WxMenuBar->Append(konfiguration, "Konfiguration");
    wxMenu* ansicht = new wxMenu();
    // The key's name as the toolkit says it in German ("Strg+T").
    ansicht->Append(ID_MNU_UEBERSICHT, L"Teilnehmerübersicht\t" + wxAcceleratorEntry(wxACCEL_CTRL, 'T').ToString(), "",
                    wxITEM_NORMAL);
    ansicht->Append(ID_MNU_BROKER, "Broker...", "", wxITEM_NORMAL);
    ansicht->Append(ID_MNU_VERZEICHNIS, "Teilnehmerverzeichnis...", "", wxITEM_NORMAL);
    ansicht->Append(ID_MNU_PRUEFUNGEN, L"Prüfungen...", "", wxITEM_NORMAL);
    ansicht->Append(ID_MNU_SUCHEN, "Suchen...\tCtrl+F", "", wxITEM_NORMAL);
    ansicht->Append(ID_MNU_WEITERSUCHEN, "Weitersuchen\tF3", "", wxITEM_NORMAL);
    ansicht->Append(ID_MNU_RUECKWAERTS, L"Rückwärts weitersuchen\tShift+F3", "", wxITEM_NORMAL);
    WxMenuBar->Append(ansicht, "Ansicht");
    SetMenuBar(WxMenuBar);

    WxTimerConnect = new wxTimer();
    WxTimerConnect->SetOwner(this, ID_TIMER_CONNECT);
    WxTimerAnzeige = new wxTimer();
    WxTimerAnzeige->SetOwner(this, ID_TIMER_ANZEIGE);

    {
        // The dialogs start where konfig.vlk is read (Windows would offer the
        // Desktop); each then keeps the folder the user last chose in it. The
        // toolkit learns the working folder in a buffer of 1024 bytes: in a
        // longer one it says so in an error box, and the dialogs start where
        // the system's chooser would.
        wxLogNull still;
        const wxString start = wxGetCwd();
        WxLogSaveDialog = new wxFileDialog(this, "Speichern unter...", start, "", "*.csv",
                                           wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        WxSavePromptDialog = new wxMessageDialog(
            this, L"Die Konfiguration wurde geändert. Änderungen vor dem schließen speichern?",
            L"vor dem schließen speichern?", wxYES_NO | wxICON_QUESTION);
        WxConfigOpenDialog = new wxFileDialog(this, L"Datei öffnen", start, "", "*.vlk", wxFD_OPEN);
        WxConfigSaveDialog = new wxFileDialog(this, "Datei speichern...", start, KONFIG_DATEI, "*.vlk", wxFD_SAVE);
        WxPagOpenDialog = new wxFileDialog(this, L"Datei öffnen...", start, "", "*.pag", wxFD_OPEN);
        WxLogOpenDialog = new wxFileDialog(this, "Choose a file", start, "", "*.*", wxFD_OPEN);
    }

    // All sizes are meant at 96 dpi and grow with the display's scaling.
    WxLogGrid = new LogGrid(this, ID_GRID, FromDIP(wxPoint(3, 3)), FromDIP(wxSize(775, 549)), wxWANTS_CHARS);
    ohne_ueberblendung(WxLogGrid);
    rastergroessen_setzen();
    LogTable* table = new LogTable();
    table->AppendRows(1);
    WxLogGrid->SetTable(table, true, wxGrid::wxGridSelectCells);
    // Every cell is text: the renderer registered for text draws them all.
    WxLogGrid->RegisterDataType(wxGRID_VALUE_STRING, new LogCellRenderer(table->rows()),
                                new wxGridCellTextEditor);

    SetTitle(ZEV_TITEL);
    SetIcon(wxNullIcon);
    SetSize(FromDIP(wxSize(800, 591)));
    Center();

    WxLogGrid->EnableEditing(false);
    WxLogGrid->SetColLabelValue(0, "Zeitstempel");
    WxLogGrid->SetColLabelValue(1, "Name");
    WxLogGrid->SetColLabelValue(2, "Adresse");
    WxLogGrid->SetColLabelValue(3, "Rufart");
    WxLogGrid->SetColSize(1, FromDIP(200));
    WxLogGrid->SetColSize(3, FromDIP(200));

    konfig_laden();
    // The walk so far, from the store, before the first row of this run.
    archiv_ = archiv_starten(journal.get(), uebersicht_.get());
    // The inspection that runs goes on: the newest one begun, with its hand verdicts.
    if (archiv_) {
        const std::vector<Pruefungseintrag> pruefungen = archiv_->pruefungen();
        if (!pruefungen.empty() && !pruefungen.back().daten.ende_ms)
            pruefung_ = {pruefungen.back().id, pruefungen.back().daten, {}};
        pruefung_.hand = archiv_->handurteile(pruefung_.id);
    }

    if (empfaenger_oeffnen()) {
        leser_starten();
        verbindungszeile(0, ZEILE_VERBUNDEN);
    } else {
        WxTimerConnect->Start(RECONNECT_MS);
    }
}

void ZEV_DataLoggerFrm::Mnuteilnehmeruebersicht1013Click(wxCommandEvent&)
{
    if (!WxUebersicht)
        WxUebersicht =
            new UebersichtFenster(this, *uebersicht_, [this](const Pfad& pfad) { return speichern_erlaubt(pfad); },
                                  [this](const std::string& name, uint32_t adresse) { verlauf_oeffnen(name, adresse); },
                                  [this](wxWindow* parent, const std::string& name, uint32_t adresse) {
                                      sender_aufnehmen(parent, name, adresse);
                                  },
                                  pruefung_,
                                  // The store marks where the walk ended; it keeps the walk, and the inspection begins.
                                  [this](const Pruefdaten& daten, const std::string& urteil_der_alten) {
                                      zurueckgesetzt_bei_ = log_table()->rows().size();
                                      if (journal)
                                          journal->eintragen(Journal::Eintrag(Ruecksetzung{daten.beginn_ms}));
                                      if (archiv_)
                                          pruefung_.id = std::max<int64_t>(
                                              0, archiv_->pruefung_beginnen(daten, urteil_der_alten));
                                  },
                                  [this](const Handurteil& h) {
                                      if (archiv_)
                                          archiv_->handurteil_schreiben(pruefung_.id, h);
                                  });
    WxUebersicht->zeigen();
}

void ZEV_DataLoggerFrm::Mnupruefungen1031Click(wxCommandEvent&)
{
    const std::vector<Pruefungseintrag> liste = archiv_ ? archiv_->pruefungen() : std::vector<Pruefungseintrag>();
    const Pruefergebnis jetzt = pruefergebnis(uebersicht_->standort(), pruefung_.daten, pruefung_.hand);
    PruefungenDialog dialog(this, liste, pruefung_.id, gesamturteil_wort(jetzt.gesamt));
    dialog.ShowModal();
}

void ZEV_DataLoggerFrm::verlauf_oeffnen(const std::string& name, uint32_t adresse)
{
    const Teilnehmerkennung k = kennung(name, adresse, verzeichnis_eintraege());
    for (wxWindow* kind : GetChildren()) {
        auto* offen = dynamic_cast<VerlaufFenster*>(kind);
        if (offen && offen->verlauf().teilnehmer().name == name && offen->verlauf().teilnehmer().adresse == adresse) {
            offen->Raise();
            return;
        }
    }
    VerlaufQuelle quelle{log_table()->rows(), archiv(), zurueckgesetzt_bei_, [this] { return uebersicht_->empfaenger()[0]; },
                         [this] { return folgt_empfaengern(); },
                         [this](int zeile) {
                             WxLogGrid->GoToCell(zeile, 0);
                             WxLogGrid->SelectRow(zeile);
                             Raise();
                         }};
    (new VerlaufFenster(this, std::move(quelle), k, [this] { return uebersicht_->signal_schwelle(); }, WxUebersicht))
        ->Show();
}

int ZEV_DataLoggerFrm::zeile_anhaengen()
{
    // The grid holds back its repaints until the display timer ends the batch.
    // A row after a quiet spell shows at once (with the rest of its hand-over);
    // in a stream the screen follows one interval after the last update.
    if (!WxTimerAnzeige->IsRunning()) {
        log_grid(WxLogGrid).sammeln();
        const auto warten = std::chrono::duration_cast<std::chrono::milliseconds>(
            letzte_anzeige_ + ANZEIGE_ABSTAND - std::chrono::steady_clock::now());
        WxTimerAnzeige->StartOnce(int(std::clamp(warten, std::chrono::milliseconds(1), ANZEIGE_ABSTAND).count()));
    }
    WxLogGrid->AppendRows(1);
    return WxLogGrid->GetNumberRows() - 1;
}

void ZEV_DataLoggerFrm::WxTimerAnzeigeTimer(wxTimerEvent&)
{
    letzte_anzeige_ = std::chrono::steady_clock::now();
    zeilenkoepfe_anpassen();
    log_grid(WxLogGrid).zeigen(anzeige_zeile_);
    anzeige_zeile_ = -1;
}

void ZEV_DataLoggerFrm::rastergroessen_setzen()
{
    WxLogGrid->SetDefaultColSize(FromDIP(150));
    WxLogGrid->SetDefaultRowSize(FromDIP(20));
    WxLogGrid->SetColLabelSize(FromDIP(20));
    kopf_stellen_ = 0;
    zeilenkoepfe_anpassen();
}

void ZEV_DataLoggerFrm::zeilenkoepfe_anpassen()
{
    // Rows are numbered from 1: the last number has the most digits.
    const size_t stellen = std::to_string(WxLogGrid->GetNumberRows()).size();
    if (stellen == kopf_stellen_)
        return;
    kopf_stellen_ = stellen;
    const wxFont font = WxLogGrid->GetLabelFont();
    int breite = 0;
    for (char ziffer = '0'; ziffer <= '9'; ++ziffer) {
        int w = 0, h = 0;
        WxLogGrid->GetTextExtent(wxString(stellen, ziffer), &w, &h, nullptr, nullptr, &font);
        breite = std::max(breite, w);
    }
    // The label's border takes two pixels on either side; the box of a
    // digit ends in blank space, of which the last pixel may be cut.
    WxLogGrid->SetRowLabelSize(std::max(FromDIP(ZEILENKOPF_BREITE), breite + 3));
}

void ZEV_DataLoggerFrm::OnDpiChanged(wxDPIChangedEvent& event)
{
    // The grid has scaled its columns and rows already, but set its defaults
    // and label sizes back to the toolkit's own: ours again, at the new DPI.
    rastergroessen_setzen();
    event.Skip();
}
