#include "app/frame.h"
#include "calllog/journal.h"
#include "directory/teilnehmer.h"

void ZEV_DataLoggerFrm::OnClose(wxCloseEvent&)
{
    schliessen();
}

void ZEV_DataLoggerFrm::Mnubeenden1008Click(wxCommandEvent&)
{
    schliessen();
}

void ZEV_DataLoggerFrm::schliessen()
{
    // Yes saves and keeps the window open; the user closes again afterwards.
    if (dataChange && WxSavePromptDialog->ShowModal() == wxID_YES) {
        speichern_unter();
        return;
    }
    beenden();
}

void ZEV_DataLoggerFrm::beenden()
{
    verbindung_trennen();
    // The last rows reach the journal before the window goes.
    journal.reset();
    Destroy();
}
