#include "app/frame.h"
#include "app/ids.h"
#include "calllog/journal.h"
#include "calllog/log_table.h"
#include "receiver/link.h"
#include "receiver/reader_thread.h"

bool ZEV_DataLoggerFrm::empfaenger_oeffnen()
{
    const bool offen = empfaenger_suchen(devices, connected_device);
    // Without any receiver listed, the attempt leaves verbunden as it was.
    if (devices)
        verbunden = offen ? 1 : 0;
    return offen;
}

void ZEV_DataLoggerFrm::WxTimerConnectTimer(wxTimerEvent&)
{
    if (!empfaenger_oeffnen())
        return;
    status_zeile(ZEILE_WIEDER_VERBUNDEN);
    WxTimerConnect->Stop();
    leser_starten();
}

void ZEV_DataLoggerFrm::leser_starten()
{
    MyThread* thread = new MyThread(GetEventHandler(), READER_EVENT_ID);
    if (thread->Create() != wxTHREAD_NO_ERROR)
        wxMessageBox("Couldn't create thread!", "Message");
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        wxMessageBox("Couldn't run thread!", "Message");
        delete thread;
        return;
    }
    readerThread = thread;
}

void ZEV_DataLoggerFrm::verbindung_trennen()
{
    WxTimerConnect->Stop();
    empfaenger_schliessen();
}

void ZEV_DataLoggerFrm::empfaenger_schliessen()
{
    // The reader first: it must not be reading the handle that is closed.
    if (readerThread) {
        readerThread->anhalten();
        readerThread->Wait();
        delete readerThread;
        readerThread = nullptr;
    }
    geraet_schliessen(connected_device);
}

void ZEV_DataLoggerFrm::status_zeile(const char* text)
{
    verbindungszeile(zeile_anhaengen(), text);
}

void ZEV_DataLoggerFrm::verbindungszeile(int row, const char* text)
{
    // One record for the table and the journal, so both hold the same row.
    LogRecord zeile{text, "", "", ""};
    log_table()->rows().set_cells(size_t(row), zeile);
    WxLogGrid->RefreshBlock(row, 0, row, 0);
    if (journal)
        journal->eintragen(std::move(zeile));
}
