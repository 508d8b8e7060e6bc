#include "app/frame.h"
#include "directory/directory_file.h"
#include "directory/teilnehmer.h"

void ZEV_DataLoggerFrm::konfig_laden()
{
    verzeichnis_laden("konfig.vlk");
}

bool ZEV_DataLoggerFrm::verzeichnis_laden(const std::string& path)
{
    unsigned nicht_uebernommen = 0;
    const bool geoeffnet = eintraege_laden(path, &nicht_uebernommen);
    if (nicht_uebernommen)
        wxMessageBox(wxString::Format(L"Das Teilnehmerverzeichnis ist voll (1024 Einträge). "
                                      L"%u Einträge wurden nicht übernommen.",
                                      nicht_uebernommen),
                     "Hinweis");
    return geoeffnet;
}

void ZEV_DataLoggerFrm::verzeichnis_speichern(const std::string& path)
{
    if (eintraege_speichern(path))
        dataChange = 0;
    else
        schreibfehler();
}

void ZEV_DataLoggerFrm::Mnusubmenuitem31004Click(wxCommandEvent&)
{
    if (WxConfigOpenDialog->ShowModal() == wxID_OK)
        verzeichnis_laden(gewaehlter_pfad(WxConfigOpenDialog));
}

void ZEV_DataLoggerFrm::Mnupagdateihinzufgen1011Click(wxCommandEvent&)
{
    if (WxPagOpenDialog->ShowModal() == wxID_OK && verzeichnis_laden(gewaehlter_pfad(WxPagOpenDialog)))
        dataChange = 1;
}

void ZEV_DataLoggerFrm::Mnuspeichern1012Click(wxCommandEvent&)
{
    verzeichnis_speichern("konfig.vlk");
}

void ZEV_DataLoggerFrm::Mnuspeichern1010Click(wxCommandEvent&)
{
    speichern_unter();
}

void ZEV_DataLoggerFrm::speichern_unter()
{
    WxConfigSaveDialog->SetFilename("konfig.vlk");
    if (WxConfigSaveDialog->ShowModal() == wxID_OK)
        verzeichnis_speichern(gewaehlter_pfad(WxConfigSaveDialog));
}
