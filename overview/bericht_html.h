#pragma once
// The inspection report: one self-contained HTML page (inline CSS and SVG, no
// scripts, no other files, nothing from the network) that a browser shows,
// prints on A4 or saves as PDF.
#include <string>

#include "overview/export_angaben.h"
#include "pruefung/ergebnis.h"

class Uebersicht;

// The technician's worksheet of the inspection `e` (made from the same
// model): title with the site (the directory files read), the inspection's
// data, the walk's time span and the program; the overall verdict and the
// summary; the participants that need action (not heard, low battery,
// pilot-tone failure); then every row in directory order (the unknown
// senders after them, as heard), its signal drawn against the scale 0 to
// 255, with its verdict and remark. Every text is escaped.
std::string bericht_html(const Uebersicht& u, const Exportangaben& angaben, const Pruefergebnis& e);

// `text` with & < > " ' as character references: no name can become markup.
std::string html_text(const std::string& text);
