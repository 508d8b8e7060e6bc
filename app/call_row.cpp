#include <ctime>
#include <optional>

#include "app/frame.h"
#include "calllog/journal.h"
#include "calllog/log_table.h"
#include "calllog/telegram.h"
#include "overview/uebersicht.h"
#include "receiver/link.h"

// When the last telegram arrived; the log save takes the date from here too.
time_t d;
struct tm local;

void ZEV_DataLoggerFrm::ruf_protokollieren(time_t ankunft, uint16_t ms)
{
    std::optional<Telegramm> telegramm =
        telegramm_dekodieren(reinterpret_cast<const char*>(strBuff), sizeof strBuff, ankunft);
    if (!telegramm)
        return;
    telegramm->ms = ms;
    letztes_telegramm_merken(*telegramm);
    d = telegramm->zeit;
    if (telegramm->unterdrueckt())
        return;

    // Every view takes this one value and renders its texts itself.
    const int r = zeile_anhaengen();
    log_table()->rows().set_telegram(size_t(r), *telegramm);
    if (journal)
        journal->eintragen(*telegramm);
    uebersicht_->empfangen(*telegramm);
    // Scrolling follows with the display update: one repaint per row would
    // cap the rate at which reports can be taken.
    anzeige_zeile_ = r;
}
