#pragma once
// The main window: log table, menus, dialogs, reconnect timer and the current reader.
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <cstdint>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/schreibfehler.h"
#include "calllog/telegram.h"
#include "common/datei.h"
#include "pruefung/pruefung.h"

class MyThread;
class LogTable;
class Journal;
class Archiv;
class Uebersicht;
class DesktopMeldungen;
class UebersichtFenster;
class VerzeichnisFenster;
struct Umbenennung;
class Veroeffentlicher;
class Teilnehmerabgleich;
class Empfangsschlange;
class SuchFenster;

// Makes the main window as the program shows it, the application's top
// window, and shows it: the program, the tests and the benchmarks all start here.
class ZEV_DataLoggerFrm;
ZEV_DataLoggerFrm* hauptfenster_zeigen();

class ZEV_DataLoggerFrm : public wxFrame {
    // The member functions live beside what they drive; each group below
    // names its file. A telegram's way: handover.cpp takes the reports,
    // call_row.cpp decodes each into one Telegramm for the table, the
    // journal and the overview.
public:
    // --- app/frame.cpp: construction, controls, display updates, the overview's window
    ZEV_DataLoggerFrm(wxWindow* parent, wxWindowID id, const wxString& title,
                      const wxPoint& position, const wxSize& size, long style);
    ~ZEV_DataLoggerFrm();
    void CreateGUIControls();
    // The rows behind WxLogGrid.
    LogTable* log_table() const;
    // Who was heard since the last reset; fed by the live rows, open or not.
    Uebersicht& uebersicht() { return *uebersicht_; }
    void WxTimerAnzeigeTimer(wxTimerEvent& event);
    // The window moved to a display of another scaling.
    void OnDpiChanged(wxDPIChangedEvent& event);
    void Mnuteilnehmeruebersicht1013Click(wxCommandEvent& event);
    // Ansicht > Prüfungen...: the site's inspections.
    void Mnupruefungen1031Click(wxCommandEvent& event);
    // The inspection that runs: its data and hand verdicts, as the store keeps them.
    const LaufendePruefung& pruefung() const { return pruefung_; }
    // Opens the history of an overview row's participant, or raises it when open.
    void verlauf_oeffnen(const std::string& name, uint32_t adresse);
    // The site's store, for the histories; none when it could not be had.
    Archiv* archiv() const { return archiv_.get(); }
    // The log table's size at the last "Zurücksetzen" of this run: a history
    // starts after it.
    size_t zurueckgesetzt_bei() const { return zurueckgesetzt_bei_; }
    // Other receivers of the site are followed now.
    bool folgt_empfaengern() const { return gefolgt_ != nullptr; }

    // --- app/closing.cpp: the close requests and the end
    void OnClose(wxCloseEvent& event);
    void Mnubeenden1008Click(wxCommandEvent& event);
    // Ends the program without the question: closes the link, then the window.
    // Runs once; later calls do nothing.
    void beenden();
    // Whether a save may replace `path` (never the running journal); tells the user when not.
    bool speichern_erlaubt(const Pfad& path);

    // --- app/anbindung.cpp: publishing, when a broker is set
    void broker_starten();
    // Sends what is left for at most `grenze`, then says "offline"; after the journal's end.
    void broker_beenden(std::chrono::milliseconds grenze);
    // Hands the followed receivers' telegrams waiting to the overview and the histories.
    void gefolgte_aufnehmen();
    // Ansicht > Broker...: the settings dialog; OK stores them and publishes anew.
    void Mnubroker1015Click(wxCommandEvent& event);

    // --- app/such_fenster.cpp: Ansicht > Suchen... (Ctrl+F), Weitersuchen (F3) and backwards (Shift+F3)
    void Mnusuchen1020Click(wxCommandEvent& event);
    void Mnuweitersuchen1021Click(wxCommandEvent& event);
    void Mnurueckwaerts1022Click(wxCommandEvent& event);

    // --- app/connection.cpp: finding, opening and closing the receiver
    bool empfaenger_oeffnen();
    void leser_starten();
    void verbindung_trennen();
    void WxTimerConnectTimer(wxTimerEvent& event);

    // --- app/handover.cpp: the reports the reader took
    void onNumberUpdate(wxCommandEvent& event);

    // --- app/log_commands.cpp: Datei > Speichern, Datei > Öffnen
    void Mnusubmenuitem61007Click(wxCommandEvent& event);
    void Mnusubmenuitem51006Click(wxCommandEvent& event);

    // --- app/directory_commands.cpp: the Konfiguration menu
    void konfig_laden();
    void speichern_unter();
    void Mnusubmenuitem31004Click(wxCommandEvent& event);
    void Mnuspeichern1012Click(wxCommandEvent& event);
    void Mnuspeichern1010Click(wxCommandEvent& event);
    void Mnupagdateihinzufgen1011Click(wxCommandEvent& event);
    // Ansicht > Teilnehmerverzeichnis...: the directory window, made when first asked for.
    void Mnuteilnehmerverzeichnis1030Click(wxCommandEvent& event);
    // Asks for a name and a mask for the sender at `adresse`, whose overview
    // row is named `name` (UTF-8), and adds the record; `parent` shows the dialog.
    void sender_aufnehmen(wxWindow* parent, const std::string& name, uint32_t adresse);
    // After a change made in the program: the overview, the open histories
    // and the directory window follow; `umbenannt`: records that got another name.
    void verzeichnis_bearbeitet(const std::vector<Umbenennung>& umbenannt);

    // Controls and the current reader.
    wxMenuBar* WxMenuBar = nullptr;
    wxTimer* WxTimerConnect = nullptr;
    // Shows the rows appended since its start, scrolls to the newest call row
    // and fits the row labels: the screen follows the rows at most ten times a
    // second.
    wxTimer* WxTimerAnzeige = nullptr;
    wxFileDialog* WxLogSaveDialog = nullptr;
    wxMessageDialog* WxSavePromptDialog = nullptr;
    wxFileDialog* WxConfigOpenDialog = nullptr;
    wxFileDialog* WxConfigSaveDialog = nullptr;
    wxFileDialog* WxPagOpenDialog = nullptr;
    wxFileDialog* WxLogOpenDialog = nullptr;
    wxGrid* WxLogGrid = nullptr;
    MyThread* readerThread = nullptr;
    // The participant overview's window, made when first asked for.
    UebersichtFenster* WxUebersicht = nullptr;
    // The search's window, made when first asked for; it keeps the last search.
    SuchFenster* WxSuche = nullptr;
    // The directory's window, made when first asked for.
    VerzeichnisFenster* WxVerzeichnis = nullptr;

private:
    // --- app/frame.cpp
    // Shows the dialog; the file the user chose, or empty for Cancel (also
    // for an OK without a path).
    static Pfad datei_waehlen(wxFileDialog* dialog);
    void schreibfehler() { schreibfehler_melden(this); }
    // Appends one empty row to the log table at once and returns its index;
    // the screen shows it with the next display update.
    int zeile_anhaengen();
    // The grid's default and label sizes, at the window's DPI.
    void rastergroessen_setzen();
    // Widens the row label column just enough when the last row's number no
    // longer fits its 30 pixels; costs nothing while the digits stay the same.
    void zeilenkoepfe_anpassen();

    // --- app/closing.cpp
    // Both close requests run this.
    void schliessen();

    // --- app/connection.cpp
    // Ends the reader and closes the receiver, for good or after a lost link.
    void empfaenger_schliessen();
    // Appends one row for a link state change ("Verbunden", "Verbindung getrennt").
    void status_zeile(const char* text);
    // Makes `row` the row of a link state change and journals it.
    void verbindungszeile(int row, const char* text);

    // --- app/call_row.cpp
    // Appends the call row of the telegram in strBuff, read at `ankunft`.
    void ruf_protokollieren(time_t ankunft, uint16_t ms);

    // --- app/directory_commands.cpp
    // Merges a directory or pager file; tells the user when the table is full
    // and, but at start-up, when names were cut.
    bool verzeichnis_laden(const Pfad& path, bool beim_start = false);
    // Writes the directory and clears dataChange; a failure is told to the user.
    void verzeichnis_speichern(const Pfad& path);

    // This run's journal of the live rows; none when it is turned off or closed.
    std::unique_ptr<Journal> journal;
    // The site's store, written by the journal's writer.
    std::shared_ptr<Archiv> archiv_;
    size_t zurueckgesetzt_bei_ = 0;
    LaufendePruefung pruefung_;
    std::unique_ptr<Uebersicht> uebersicht_;
    // Tells the desktop what needs attention, from the start on.
    std::unique_ptr<DesktopMeldungen> meldungen_;
    // Every second, whether a telegram came or not, the model judges the alive
    // messages: the overview, the broker's rows and the notifications hear it.
    wxTimer aufsicht_takt_;
    // Publishes the journal's outbox; none without a broker.
    std::unique_ptr<Veroeffentlicher> broker_;
    // What the model changed, on its way to the broker's rows (made once per frame).
    std::shared_ptr<Teilnehmerabgleich> broker_abgleich_;
    // While a broker is set: hands those changes over, and judges the alive
    // messages, so that an overdue reaches it with the overview window closed too.
    std::unique_ptr<wxTimer> broker_zeilen_takt_;
    // The followed receivers' telegrams on their way from the broker to the
    // overview, which takes them on its own timer.
    std::shared_ptr<Empfangsschlange> gefolgt_;
    std::unique_ptr<wxTimer> broker_folgen_takt_;

    // When the display last followed the rows.
    std::chrono::steady_clock::time_point letzte_anzeige_;
    // The call row the next display update scrolls to, or -1.
    int anzeige_zeile_ = -1;
    // The close path has run.
    bool beendet_ = false;
    // Digits of the row count the row labels were last fitted to.
    size_t kopf_stellen_ = 0;

    wxDECLARE_EVENT_TABLE();
};
