/*
 * Counts the days of civil dates, derives local time's offset from UTC with them, and formats
 * dates as text.
 */
#include "common/ortszeit.h"

#include <cstdint>
#include <cstdio>

int64_t tage_seit_1970(int64_t jahr, unsigned monat, unsigned tag)
{
    // January and February count as the end of the year before, so a leap day comes last.
    jahr -= monat <= 2;
    const int64_t era = (jahr >= 0 ? jahr : jahr - 399) / 400;
    const unsigned yoe = unsigned(jahr - era * 400);
    const unsigned doy = (153 * (monat > 2 ? monat - 3 : monat + 9) + 2) / 5 + tag - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 era is 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + int64_t(doe) - 719468;
}

long long ortsversatz(time_t t)
{
    // Local time read as if it were UTC, less the moment itself.
    const std::tm l = ortszeit(t);
    const int64_t lokal = tage_seit_1970(int64_t(l.tm_year) + 1900, unsigned(l.tm_mon + 1), unsigned(l.tm_mday)) * 86400 +
                          l.tm_hour * 3600 + l.tm_min * 60 + l.tm_sec;
    return lokal - int64_t(t);
}

std::string datum_text(const std::tm& local, char trenner)
{
    // At most 13 characters and the terminator, as each number stays below 256.
    char text[16];
    std::snprintf(text, sizeof text, "20%02u%c%02u%c%02u", unsigned(uint8_t(local.tm_year - 100)), trenner,
                  unsigned(uint8_t(local.tm_mon + 1)), trenner, unsigned(uint8_t(local.tm_mday)));
    return text;
}
