#include <cstring>

#include "app/frame.h"
#include "receiver/link.h"
#include "receiver/reader_thread.h"

void ZEV_DataLoggerFrm::onNumberUpdate(wxCommandEvent&)
{
    // Still queued when the link was closed for good.
    if (!readerThread)
        return;
    // The reader's state, not the event, tells: one event may stand for many
    // reports, and an earlier event may find the link already lost.
    bool verloren = false;
    const std::vector<HidReport> reports = readerThread->take_reports(verloren);
    for (const HidReport& report : reports) {
        std::memcpy(strBuff, report.text.data(), report.text.size());
        strBuff[report.text.size()] = 0;
        ruf_protokollieren(report.ankunft, report.ms);
    }
    if (verloren) {
        // The reader has ended on the failed read.
        empfaenger_schliessen();
        verbunden = 0;
        status_zeile("Verbindung getrennt");
        WxTimerConnect->Start(RECONNECT_MS);
    }
}
