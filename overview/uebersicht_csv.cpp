#include "overview/uebersicht_csv.h"

#include <cstdint>
#include <cstdio>

#include "common/ortszeit.h"
#include "overview/uebersicht.h"

namespace {

// Quoted only when it must be (RFC 4180): a spreadsheet then reads numbers as numbers.
void feld(std::string& out, const std::string& text)
{
    if (text.find_first_of(";\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

std::string uebersicht_csv(const Uebersicht& u)
{
    std::string out = "\xEF\xBB\xBF";
    for (int s = 0; s < Uebersicht::SPALTEN; ++s) {
        if (s)
            out += ';';
        feld(out, Uebersicht::ueberschrift(s));
    }
    out += "\r\n";
    for (size_t z = 0; z < u.zeilen(); ++z) {
        for (int s = 0; s < Uebersicht::SPALTEN; ++s) {
            if (s)
                out += ';';
            feld(out, u.text(z, s));
        }
        out += "\r\n";
    }
    return out;
}

std::string uebersicht_dateiname(const std::tm& local)
{
    return "ZEV_teilnehmer_" + datum_text(local, '_') + ".csv";
}
