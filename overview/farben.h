#pragma once
// The colours of the overview's rows, the same in the window, the workbook
// and the report.
#include <cstdint>
#include <cstdio>
#include <string>

#include "overview/uebersicht.h"

// 0xRRGGBB by Uebersicht::Hervorhebung: KEINE keeps the default text colour;
// a flag is red as the log's red rows, overdue or weak is amber, not heard grey.
constexpr uint32_t ZEILENFARBEN[] = {0x000000, 0xFF0000, 0x808080, 0xB35900};

constexpr uint32_t zeilenfarbe(Uebersicht::Hervorhebung h)
{
    return ZEILENFARBEN[int(h)];
}

// "#ff0000"
inline std::string farbe_css(uint32_t rgb)
{
    char t[8];
    std::snprintf(t, sizeof t, "#%06x", unsigned(rgb & 0xFFFFFF));
    return t;
}
