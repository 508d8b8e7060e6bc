#pragma once
// The overview as an Excel workbook: typed cells, so that a spreadsheet takes
// names for names (a leading zero, "1E5", a leading "=" stay as they are).
#include "common/datei.h"
#include "overview/export_angaben.h"

class Uebersicht;

// Sheet "Teilnehmer" holds the rows in the order shown: numbers as numbers,
// time stamps as date and time, names and states as text, under a bold, frozen
// header with a filter; flagged rows red, rows not heard grey. Sheet "Info"
// holds the time span, the directory files, the program and the summary.
// All or nothing: on any failure `ziel` stays as it was and the answer is false.
bool uebersicht_xlsx_speichern(const Uebersicht& u, const Exportangaben& angaben, const Pfad& ziel);
