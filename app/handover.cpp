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
    const std::vector<Lesung> lesungen = readerThread->lesungen_nehmen(verloren);
    for (const Lesung& lesung : lesungen) {
        std::memcpy(strBuff, lesung.text.data(), lesung.text.size());
        strBuff[lesung.text.size()] = 0;
        ruf_protokollieren(lesung.ankunft, lesung.ms);
    }
    if (verloren) {
        // The reader has ended on the failed read.
        empfaenger_schliessen();
        verbunden = 0;
        status_zeile(ZEILE_GETRENNT);
        WxTimerConnect->Start(RECONNECT_MS);
    }
}
