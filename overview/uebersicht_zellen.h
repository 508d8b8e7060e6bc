#pragma once
// What each overview column holds, for the files that keep numbers, times and
// texts apart (workbook, CSV, report).
#include <ctime>
#include <string>

enum class Zellart { TEXT, ZAHL, ZEIT };

Zellart zellart(int spalte);

struct Zeitpunkt {
    int jahr = 0, monat = 0, tag = 0, stunde = 0, minute = 0, sekunde = 0;
};

// Reads a log time stamp "2026/12/16 00:56:02"; years from 2100 on are written
// "20100" to "20255". False for any other text.
bool zeitpunkt_lesen(const std::string& text, Zeitpunkt& z);

Zeitpunkt zeitpunkt(const std::tm& local);

// "2026-12-16 00:56:02": a spreadsheet takes it for a date and time.
std::string zeitpunkt_iso(const Zeitpunkt& z);

// "16.12.2026 00:56:02"
std::string zeitpunkt_deutsch(const Zeitpunkt& z);

// The time stamp `text` in German order, or `text` unchanged when it is none.
std::string zeit_deutsch(const std::string& text);
