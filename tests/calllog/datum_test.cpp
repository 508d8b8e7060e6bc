// The date of the log's time stamps and of the names offered for saving: the
// year counts from 2000 in 8 bits, in every one of them alike.
#include <gtest/gtest.h>

#include <ctime>

#include "calllog/logfile.h"
#include "calllog/telegram.h"
#include "common/ortszeit.h"
#include "overview/uebersicht_csv.h"

namespace {

// Each row sends one date through three formatters, which must agree on the year. The text is "20"
// followed by the year less 2000, cut to 8 bits and padded to two digits. So 2100 gives 100 and
// reads 20100, 2256 wraps to 0 and reads 2000, and 1999 is -1, which wraps to 255 and reads 20255.
TEST(Datum, EightBitYearInTimeStampsAndFileNames)
{
    const struct {
        // Year and month are written as on a calendar and converted in the loop.
        int jahr, monat, tag, stunde, minute, sekunde;
        const char *zeitstempel, *log, *uebersicht;
    } faelle[] = {
        {2024, 3, 5, 14, 7, 9, "2024/03/05 14:07:09", "ZEV_log_2024_03_05", "ZEV_teilnehmer_2024_03_05.csv"},
        {2000, 1, 1, 0, 0, 0, "2000/01/01 00:00:00", "ZEV_log_2000_01_01", "ZEV_teilnehmer_2000_01_01.csv"},
        {2000, 12, 31, 0, 0, 0, "2000/12/31 00:00:00", "ZEV_log_2000_12_31", "ZEV_teilnehmer_2000_12_31.csv"},
        {2026, 12, 5, 0, 0, 0, "2026/12/05 00:00:00", "ZEV_log_2026_12_05", "ZEV_teilnehmer_2026_12_05.csv"},
        {2099, 12, 31, 23, 59, 59, "2099/12/31 23:59:59", "ZEV_log_2099_12_31", "ZEV_teilnehmer_2099_12_31.csv"},
        {2100, 1, 1, 0, 0, 0, "20100/01/01 00:00:00", "ZEV_log_20100_01_01", "ZEV_teilnehmer_20100_01_01.csv"},
        {2100, 6, 1, 0, 0, 0, "20100/06/01 00:00:00", "ZEV_log_20100_06_01", "ZEV_teilnehmer_20100_06_01.csv"},
        {2255, 1, 1, 0, 0, 0, "20255/01/01 00:00:00", "ZEV_log_20255_01_01", "ZEV_teilnehmer_20255_01_01.csv"},
        {2255, 6, 1, 0, 0, 0, "20255/06/01 00:00:00", "ZEV_log_20255_06_01", "ZEV_teilnehmer_20255_06_01.csv"},
        {2256, 1, 1, 0, 0, 0, "2000/01/01 00:00:00", "ZEV_log_2000_01_01", "ZEV_teilnehmer_2000_01_01.csv"},
        {2256, 6, 1, 0, 0, 0, "2000/06/01 00:00:00", "ZEV_log_2000_06_01", "ZEV_teilnehmer_2000_06_01.csv"},
        {1999, 1, 31, 0, 0, 0, "20255/01/31 00:00:00", "ZEV_log_20255_01_31", "ZEV_teilnehmer_20255_01_31.csv"},
        {1999, 3, 5, 0, 0, 0, "20255/03/05 00:00:00", "ZEV_log_20255_03_05", "ZEV_teilnehmer_20255_03_05.csv"},
        {1999, 12, 31, 23, 59, 59, "20255/12/31 23:59:59", "ZEV_log_20255_12_31", "ZEV_teilnehmer_20255_12_31.csv"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.zeitstempel);
        // The braces zero the fields that the loop does not set.
        std::tm t{};
        // std::tm counts years from 1900 and months from 0, so 2100 is stored as 200 and March as
        // 2.
        t.tm_year = f.jahr - 1900;
        t.tm_mon = f.monat - 1;
        t.tm_mday = f.tag;
        t.tm_hour = f.stunde;
        t.tm_min = f.minute;
        t.tm_sec = f.sekunde;
        EXPECT_EQ(zeitstempel_text(t), f.zeitstempel);
        // The log's name comes without an ending, whereas the overview's prefix and ending are
        // passed in by the caller.
        EXPECT_EQ(log_default_name(t), f.log);
        EXPECT_EQ(uebersicht_dateiname("ZEV_teilnehmer_", t, ".csv"), f.uebersicht);
    }
}

} // namespace
