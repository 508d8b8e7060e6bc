#pragma once
// The overview as a file that a spreadsheet in a German locale opens directly.
#include <ctime>
#include <string>

class Uebersicht;

// UTF-8 with a byte order mark, ';' between fields, CR LF after every line:
// the header, then the rows in the order shown.
std::string uebersicht_csv(const Uebersicht& u);

// "ZEV_teilnehmer_20YY_MM_DD.csv", the year counted from 2000 as the log's name is.
std::string uebersicht_dateiname(const std::tm& local);
