#include <ctime>

#include "app/frame.h"
#include "calllog/journal.h"
#include "calllog/log_table.h"
#include "calllog/namen.h"
#include "calllog/telegram.h"
#include "overview/uebersicht.h"
#include "receiver/link.h"

// When the last row was time-stamped; the log save takes the date from here too.
time_t d;
struct tm local;

void ZEV_DataLoggerFrm::ruf_protokollieren(time_t ankunft)
{
    d = ankunft;
    local = *localtime(&d);
    if (!telegramm_dekodieren(reinterpret_cast<const char*>(strBuff), sizeof strBuff))
        return;
    if (zeile_unterdrueckt(ruf_status))
        return;

    // The table and the journal render their texts from this one value.
    const Telegramm telegramm = letztes_telegramm(ankunft);
    const int r = zeile_anhaengen();
    LogTable* table = log_table();
    table->rows().set_telegramm(size_t(r), telegramm);
    if (telegramm.rot())
        table->set_red(size_t(r));
    if (journal)
        journal->eintragen(telegramm);
    // The overview keeps the time and the name as the row shows them, nothing more.
    uebersicht_->empfangen({zeitstempel_text(telegramm.zeit), name_text(telegramm.name), telegramm.adresse,
                            telegramm.status, telegramm.modus, telegramm.rssi});
    // Scrolling follows with the display update: one repaint per row would
    // cap the rate at which reports can be taken.
    anzeige_zeile_ = r;
}
