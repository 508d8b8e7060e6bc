#pragma once
// The inspection report: one self-contained HTML page (inline CSS and SVG, no
// scripts, no other files, nothing from the network) that a browser shows,
// prints on A4 or saves as PDF.
#include <string>

#include "overview/export_angaben.h"

class Uebersicht;

// Title with the site (the directory files read), the walk's time span and the
// program; the summary; the participants that need action (not heard, low
// battery, pilot-tone failure); then every row in the order shown, its signal
// drawn against the scale 0 to 255. Every text is escaped.
std::string bericht_html(const Uebersicht& u, const Exportangaben& angaben);

// `text` with & < > " ' as character references: no name can become markup.
std::string html_text(const std::string& text);
