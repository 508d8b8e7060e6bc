#include <cstring>

#include "app/frame.h"
#include "receiver/link.h"
#include "receiver/reader_thread.h"

void ZEV_DataLoggerFrm::onNumberUpdate(wxCommandEvent& event)
{
    // Still queued when the link was closed for good.
    if (!readerThread)
        return;
    readerThread->Wait();
    delete readerThread;
    readerThread = nullptr;

    if (event.GetInt() < 0) {
        if (connected_device) {
            hid_close(connected_device);
            connected_device = nullptr;
        }
        verbunden = 0;
        status_zeile("Verbindung getrennt");
        WxTimerConnect->Start(RECONNECT_MS);
        return;
    }

    // The text and its zero byte; rxBuff is the reader's again once the next one starts.
    const size_t len = std::strlen(reinterpret_cast<const char*>(rxBuff));
    std::memcpy(strBuff, rxBuff, len + 1);
    leser_starten();
    ruf_protokollieren();
}
