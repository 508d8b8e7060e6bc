#pragma once
// What each overview column holds, as a value, for the files that keep
// numbers, times and texts apart (workbook, CSV, report): each makes its own
// text of it.
#include <cstdint>
#include <ctime>
#include <string>

#include "standort/standort.h"

enum class Zellart { TEXT, ZAHL, ZEIT };

// One cell: empty, or a number, a time or a text (UTF-8) as its kind says.
struct Zellwert {
    Zellart art = Zellart::TEXT;
    bool leer = true;
    int64_t zahl = 0;
    Zeit_ms zeit = 0;
    std::string text;

    static Zellwert als_text(std::string text);
    static Zellwert als_zahl(int64_t zahl);
    // 0 is no time: empty.
    static Zellwert als_zeit(Zeit_ms zeit);
};

// A local date and time.
struct Zeitpunkt {
    int jahr = 0, monat = 0, tag = 0, stunde = 0, minute = 0, sekunde = 0;
};

Zeitpunkt zeitpunkt(const std::tm& local);
// The local time of `zeit` (the whole second).
Zeitpunkt zeitpunkt(Zeit_ms zeit);

// "2026-12-16 00:56:02": a spreadsheet takes it for a date and time.
std::string zeitpunkt_iso(const Zeitpunkt& z);

// "16.12.2026 00:56:02"
std::string zeitpunkt_deutsch(const Zeitpunkt& z);
