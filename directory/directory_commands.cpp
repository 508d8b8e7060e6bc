/*
 * Loads and saves the participant directory for the main window's menu. A load merges a file into
 * the participant table and then hands the whole table to the overview; a save clears dataChange
 * once the file is in place. The menu handlers supply the path, fixed or picked in a dialog.
 */
#include "app/frame.h"
#include "common/cp1252.h"
#include "directory/directory_file.h"
#include "directory/teilnehmer.h"
#include "overview/uebersicht.h"

void ZEV_DataLoggerFrm::konfig_laden()
{
    verzeichnis_laden(KONFIG_DATEI);
}

bool ZEV_DataLoggerFrm::verzeichnis_laden(const Pfad& path)
{
    unsigned nicht_uebernommen = 0;
    // A read that fails midway can leave entries already merged, so the overview takes the table
    // over whatever the answer.
    const bool geoeffnet = eintraege_laden(path, &nicht_uebernommen);
    // New records show in the overview as not heard yet.
    uebersicht_->verzeichnis_uebernehmen(verzeichnis_eintraege());
    if (geoeffnet)
        uebersicht_->datei_gelesen(utf8_lenient(path.filename().u8string()));
    if (nicht_uebernommen)
        wxMessageBox(wxString::Format(L"Das Teilnehmerverzeichnis ist voll (%u Einträge). "
                                      L"%u Einträge wurden nicht übernommen.",
                                      unsigned(TEILNEHMER_MAX), nicht_uebernommen),
                     "Hinweis");
    return geoeffnet;
}

void ZEV_DataLoggerFrm::verzeichnis_speichern(const Pfad& path)
{
    if (!speichern_erlaubt(path))
        return;
    // After a failed write dataChange keeps its value: the merged entries still count as unsaved.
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
    // Merged pager entries are not in the directory file until a save completes.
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
    WxConfigSaveDialog->SetFilename(KONFIG_DATEI);
    const Pfad path = datei_waehlen(WxConfigSaveDialog);
    if (!path.empty())
        verzeichnis_speichern(path);
}
