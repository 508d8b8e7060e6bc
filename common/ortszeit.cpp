#include "common/ortszeit.h"

#include <cstdint>
#include <cstdio>

std::string datum_text(const std::tm& local, char trenner)
{
    char text[16];
    std::snprintf(text, sizeof text, "20%02u%c%02u%c%02u", unsigned(uint8_t(local.tm_year - 100)), trenner,
                  unsigned(uint8_t(local.tm_mon + 1)), trenner, unsigned(uint8_t(local.tm_mday)));
    return text;
}
