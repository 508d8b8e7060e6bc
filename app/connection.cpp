#include "app/frame.h"
#include "calllog/journal.h"
#include "calllog/log_table.h"
#include "receiver/link.h"
#include "receiver/reader_thread.h"

hid_device* connected_device = nullptr;
hid_device_info* devices = nullptr;
int verbunden = 0;
unsigned char rxBuff[PUFFER_LAENGE];
unsigned char strBuff[PUFFER_LAENGE];

bool ZEV_DataLoggerFrm::empfaenger_oeffnen()
{
    hid_free_enumeration(devices);
    devices = hid_enumerate(EMPFAENGER_VID, EMPFAENGER_PID);
    if (!devices)
        return false;
    connected_device = hid_open(EMPFAENGER_VID, EMPFAENGER_PID, nullptr);
    if (!connected_device) {
        verbunden = 0;
        return false;
    }
    hid_set_nonblocking(connected_device, 1);
    verbunden = 1;
    return true;
}

void ZEV_DataLoggerFrm::WxTimerConnectTimer(wxTimerEvent&)
{
    if (!empfaenger_oeffnen())
        return;
    status_zeile("Verbunden");
    WxTimerConnect->Stop();
    leser_starten();
}

void ZEV_DataLoggerFrm::leser_starten()
{
    MyThread* thread = new MyThread(this);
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
    if (connected_device) {
        hid_close(connected_device);
        connected_device = nullptr;
    }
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
