#include <ctime>

#include "app/frame.h"
#include "calllog/log_table.h"
#include "calllog/telegram.h"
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

    const Rufzeile zeile = ruf_zeile(local);
    const int r = zeile_anhaengen();
    WxLogGrid->SetCellValue(r, 0, wxString::FromUTF8(zeile.zeit));
    WxLogGrid->SetCellValue(r, 1, wxString::FromUTF8(zeile.name));
    WxLogGrid->SetCellValue(r, 2, wxString::FromUTF8(zeile.adresse));
    WxLogGrid->SetCellValue(r, 3, wxString::FromUTF8(zeile.rufart));
    if (zeile.rot)
        log_table()->set_red(size_t(r));
    journal_zeile(r);
    // Scrolling follows with the display update: one repaint per row would
    // cap the rate at which reports can be taken.
    anzeige_zeile_ = r;
}
