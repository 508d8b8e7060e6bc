/*
 * Loads, edits and saves the participant directory from the main window's menus. After a load or
 * an edit the overview's model is updated first and the open windows then follow it. dataChange
 * marks unsaved edits: adding a file sets it, a successful save clears it, and closing the window
 * asks about it.
 */
#include <algorithm>

#include "app/eintrag_dialog.h"
#include "app/frame.h"
#include "app/uebersicht_fenster.h"
#include "app/verlauf_fenster.h"
#include "app/verzeichnis_fenster.h"
#include "calllog/namen.h"
#include "common/cp1252.h"
#include "directory/directory_file.h"
#include "directory/teilnehmer.h"
#include "directory/verzeichnis.h"
#include "overview/uebersicht.h"
#include "overview/verlauf.h"

void ZEV_DataLoggerFrm::konfig_laden()
{
    // Names cut at start-up are told by the directory window, where they are marked.
    verzeichnis_laden(KONFIG_DATEI, true);
}

bool ZEV_DataLoggerFrm::verzeichnis_laden(const Pfad& path, bool beim_start)
{
    // Entries that found no room and names that were cut are counted while loading and told
    // afterwards in one message box, once the windows already show the new state.
    unsigned nicht_uebernommen = 0, gekuerzt = 0;
    const bool geoeffnet = eintraege_laden(path, &nicht_uebernommen, &gekuerzt);
    // New records show in the overview as not heard yet.
    uebersicht_->verzeichnis_uebernehmen(verzeichnis_eintraege());
    if (geoeffnet)
        uebersicht_->datei_gelesen(utf8_lenient(path.filename().u8string()));
    // The directory window exists only after its menu command was first used.
    if (WxVerzeichnis)
        WxVerzeichnis->folgen();
    wxString hinweis;
    if (nicht_uebernommen)
        hinweis = wxString::Format(L"Das Teilnehmerverzeichnis ist voll (%u Einträge). "
                                   L"%u Einträge wurden nicht übernommen.",
                                   unsigned(TEILNEHMER_MAX), nicht_uebernommen);
    // Three cut names beside a full directory give two lines in one box; a single one takes the
    // singular text. At start-up this part is left out.
    if (gekuerzt && !beim_start)
        hinweis += (hinweis.empty() ? L"" : L"\n") +
                   wxString::Format(gekuerzt == 1 ? L"%u Name war länger als 29 Zeichen und wurde gekürzt."
                                                  : L"%u Namen waren länger als 29 Zeichen und wurden gekürzt.",
                                    gekuerzt);
    if (!hinweis.empty())
        wxMessageBox(hinweis, "Hinweis");
    return geoeffnet;
}

void ZEV_DataLoggerFrm::Mnuteilnehmerverzeichnis1030Click(wxCommandEvent&)
{
    if (!WxVerzeichnis)
        WxVerzeichnis = new VerzeichnisFenster(this);
    WxVerzeichnis->zeigen();
}

void ZEV_DataLoggerFrm::sender_aufnehmen(wxWindow* parent, const std::string& name, uint32_t adresse)
{
    // A name another receiver gave is offered; "unbekannt" is none.
    const Eintragswerte werte{name == name_text(NAME_UNBEKANNT) ? std::string() : name, std::to_string(adresse), 127};
    std::string neu;
    // The lambda runs on the values entered: it hands back the name check's error, or else
    // whatever eintrag_anlegen answers.
    const bool ok =
        eintrag_erfragen(parent, "Ins Verzeichnis aufnehmen", true, werte, [&](const Eintragswerte& w) {
            const Namenspruefung n = name_pruefen(w.name);
            if (!n.fehler.empty())
                return n.fehler;
            // Converted back from the checked CP1252 form, so the rename below carries the name as
            // the directory got it, not as it was typed.
            neu = cp1252_to_utf8(n.cp1252);
            return eintrag_anlegen(n.cp1252, adresse, uint8_t(w.mask));
        });
    // Passed on as a rename from the heard name, even "unbekannt", to the new one, so that rows
    // and histories under the old name follow.
    if (ok)
        verzeichnis_bearbeitet({{name, neu, adresse}});
}

void ZEV_DataLoggerFrm::verzeichnis_bearbeitet(const std::vector<Umbenennung>& umbenannt)
{
    const std::vector<Verzeichniseintrag> eintraege = verzeichnis_eintraege();
    uebersicht_->verzeichnis_setzen(eintraege, umbenannt);
    // A history follows its participant's new name, as the overview's row does.
    for (wxWindow* kind : GetChildren()) {
        // The frame has other children too; only history windows pass the cast.
        auto* verlauf = dynamic_cast<VerlaufFenster*>(kind);
        if (!verlauf)
            continue;
        const Teilnehmerkennung& k = verlauf->verlauf().teilnehmer();
        for (const Umbenennung& u : umbenannt) {
            // An entry with the old name and address may still be there, for instance when one of
            // two equal entries was renamed. The history then stays with the one that is left.
            const bool bleibt = std::any_of(eintraege.begin(), eintraege.end(), [&](const Verzeichniseintrag& e) {
                return e.name == u.alt && e.adresse == u.adresse;
            });
            if (k.name == u.alt && k.adresse == u.adresse && !bleibt) {
                verlauf->umbenennen(kennung(u.neu, u.adresse, eintraege));
                // One rename per history: without the break, a list with A to B and then B to C
                // could carry it on to C.
                break;
            }
        }
    }
    if (WxUebersicht)
        WxUebersicht->folgen();
    if (WxVerzeichnis)
        WxVerzeichnis->folgen();
}

void ZEV_DataLoggerFrm::verzeichnis_speichern(const Pfad& path)
{
    // Refuses the running journal's file and has already reported that when it returns false.
    if (!speichern_erlaubt(path))
        return;
    // A failed save leaves dataChange set, so closing still offers to save.
    if (eintraege_speichern(path))
        dataChange = 0;
    else
        schreibfehler();
}

void ZEV_DataLoggerFrm::Mnusubmenuitem31004Click(wxCommandEvent&)
{
    const Pfad path = datei_waehlen(WxConfigOpenDialog);
    if (!path.empty())
        verzeichnis_laden(path);
}

void ZEV_DataLoggerFrm::Mnupagdateihinzufgen1011Click(wxCommandEvent&)
{
    const Pfad path = datei_waehlen(WxPagOpenDialog);
    // Adding entries makes the directory differ from its file, hence the mark; the plain open
    // command above leaves dataChange as it was.
    if (!path.empty() && verzeichnis_laden(path))
        dataChange = 1;
}

void ZEV_DataLoggerFrm::Mnuspeichern1012Click(wxCommandEvent&)
{
    verzeichnis_speichern(KONFIG_DATEI);
}

void ZEV_DataLoggerFrm::Mnuspeichern1010Click(wxCommandEvent&)
{
    speichern_unter();
}

void ZEV_DataLoggerFrm::speichern_unter()
{
    // Offers the usual file name each time. An empty path means the dialog was cancelled, and
    // nothing is written.
    WxConfigSaveDialog->SetFilename(KONFIG_DATEI);
    const Pfad path = datei_waehlen(WxConfigSaveDialog);
    if (!path.empty())
        verzeichnis_speichern(path);
}
