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

void feld(std::string& out, const std::string& text, Zellart art)
{
    Zeitpunkt z;
    if (art == Zellart::ZAHL || text.empty())
        out += text;
    else if (art == Zellart::ZEIT && zeitpunkt_lesen(text, z))
        // Unquoted, in the order a spreadsheet reads as date and time.
        out += zeitpunkt_iso(z);
    else
        text_feld(out, text);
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
            feld(out, u.text(z, s), zellart(s));
        }
        out += "\r\n";
    }
    return out;
}

std::string uebersicht_dateiname(const char* anfang, const std::tm& local, const char* endung)
{
    return anfang + datum_text(local, '_') + endung;
}
