#pragma once
// What a workbook or report tells besides the overview's rows.
#include <string>

#include "overview/uebersicht_zellen.h"

struct Exportangaben {
    std::string programm;  // "ZEV DataLogger 1.3.1"
    Zeitpunkt erstellt;    // local time of writing
};
