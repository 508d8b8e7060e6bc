/*
 * Has localtime_r fill a local struct, so threads share no result.
 */
#include "common/ortszeit.h"

std::tm ortszeit(time_t t)
{
    std::tm ergebnis{};
    localtime_r(&t, &ergebnis);
    return ergebnis;
}
