#include "overview/uebersicht_csv.h"

#include <cstdint>
#include <cstdio>

#include "common/ortszeit.h"
#include "overview/uebersicht.h"
#include "overview/uebersicht_zellen.h"

namespace {

// Every text quoted, so a spreadsheet that also splits at commas or tabs keeps
// it whole. A leading character that would make a spreadsheet evaluate the
// text as a formula gets an apostrophe before it.
void text_feld(std::string& out, const std::string& text)
{
    out += '"';
    if (!text.empty() && std::string("=+-@\t\r").find(text[0]) != std::string::npos)
        out += '\'';
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// The CSV's text of a cell.
void feld(std::string& out, const Zellwert& w)
{
    if (w.leer)
        return;
    switch (w.art) {
    case Zellart::ZAHL: out += std::to_string(w.zahl); break;
    // Unquoted, in the order a spreadsheet reads as date and time.
    case Zellart::ZEIT: out += zeitpunkt_iso(zeitpunkt(w.zeit)); break;
    default: text_feld(out, w.text);
    }
}

} // namespace

std::string uebersicht_csv(const Uebersicht& u)
{
    std::string out = "\xEF\xBB\xBF";
    const int spalten = u.ausgabe_spalten();
    for (int s = 0; s < spalten; ++s) {
        if (s)
            out += ';';
        text_feld(out, u.spaltenname(s));
    }
    out += "\r\n";
    for (size_t z = 0; z < u.zeilen(); ++z) {
        for (int s = 0; s < spalten; ++s) {
            if (s)
                out += ';';
            feld(out, u.wert(z, s));
        }
        out += "\r\n";
    }
    return out;
}

std::string uebersicht_dateiname(const char* anfang, const std::tm& local, const char* endung)
{
    return anfang + datum_text(local, '_') + endung;
}
