#pragma once
// Local time of a calendar time, on any thread, and the date as the log writes it.
#include <cstdint>
#include <ctime>
#include <string>

std::tm ortszeit(time_t t);
// Seconds that local time reads ahead of UTC at `t` (negative west of Greenwich).
long long ortsversatz(time_t t);
// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t tage_seit_1970(int64_t jahr, unsigned monat, unsigned tag);

// "2024/03/05" (trenner '/'): the year counts from 2000 in 8 bits, as the
// receiver's clock does, so 1999 shows as 20255 and 2256 as 2000.
std::string datum_text(const std::tm& local, char trenner);
