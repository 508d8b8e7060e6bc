#pragma once
// The overview as a file that a spreadsheet in a German locale opens directly.
#include <ctime>
#include <string>

class Uebersicht;

// UTF-8 with a byte order mark, ';' between fields, CR LF after every line:
// the header, then the rows in the order shown. Texts are quoted (a leading
// = + - @ TAB or CR behind an apostrophe), numbers not, time stamps unquoted
// as "2026-12-16 00:56:02".
std::string uebersicht_csv(const Uebersicht& u);

// `anfang` ("ZEV_teilnehmer_"), today as "20YY_MM_DD" with the year counted
// from 2000 as the log's name has it, then `endung` (".csv", ".xlsx").
std::string uebersicht_dateiname(const char* anfang, const std::tm& local, const char* endung);
