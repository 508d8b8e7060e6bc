#pragma once
// Which file the overview's "Speichern..." writes.
#include "common/datei.h"

enum class Exportformat { XLSX, CSV };

// The filters of the save dialog, in this order; the first is the default.
constexpr const char EXPORT_FILTER[] = "Excel-Arbeitsmappe (*.xlsx)|*.xlsx|CSV (*.csv)|*.csv";

// A name ending in ".xlsx" or ".csv" (in any case) decides, whatever filter
// was chosen; any other name is given the extension of the chosen `filter`.
Exportformat exportformat_waehlen(Pfad& pfad, int filter);
