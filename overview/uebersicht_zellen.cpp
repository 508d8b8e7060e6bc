/*
 * Sorts overview columns into text, number and time, and turns the log's time stamp text into a
 * Zeitpunkt and that into ISO or German order. zeitpunkt_lesen walks the text once: zahl moves a
 * shared position past each field and its separator, and the first field that does not fit ends
 * the reading. zeit_deutsch joins reading and writing. Nothing is kept between calls.
 */
#include "overview/uebersicht_zellen.h"

#include <cstdio>

#include "overview/uebersicht.h"

Zellart zellart(int spalte)
{
    switch (spalte) {
    case Uebersicht::NAME:
    case Uebersicht::ZUSTAND:
    case Uebersicht::HINWEISE:
    case Uebersicht::BESTER: return Zellart::TEXT;
    case Uebersicht::ZULETZT:
    case Uebersicht::LEBENDMELDUNG: return Zellart::ZEIT;
    // Any column not listed above counts as a number, so a new text or time column needs its own
    // case.
    default: return Zellart::ZAHL;
    }
}

namespace {

// `stellen` digits (or, with `bis_zu`, one to that many) at `pos`, then `ende`.
bool zahl(const std::string& t, size_t& pos, size_t stellen, char ende, int& wert, bool bis_zu = false)
{
    wert = 0;
    size_t n = 0;
    while (pos < t.size() && n < stellen && t[pos] >= '0' && t[pos] <= '9') {
        wert = wert * 10 + (t[pos++] - '0');
        ++n;
    }
    if (n == 0 || (!bis_zu && n != stellen))
        return false;
    // A zero byte as `ende` asks for the end of the text, so trailing characters spoil the stamp.
    if (ende == '\0')
        return pos == t.size();
    return pos < t.size() && t[pos++] == ende;
}

} // namespace

bool zeitpunkt_lesen(const std::string& text, Zeitpunkt& z)
{
    if (text.compare(0, 2, "20") != 0)
        return false;
    size_t pos = 2;
    int jahr;
    Zeitpunkt r;
    if (!zahl(text, pos, 3, '/', jahr, true) || !zahl(text, pos, 2, '/', r.monat) ||
        !zahl(text, pos, 2, ' ', r.tag) || !zahl(text, pos, 2, ':', r.stunde) ||
        !zahl(text, pos, 2, ':', r.minute) || !zahl(text, pos, 2, '\0', r.sekunde))
        return false;
    // "20" then the years since 2000 as two digits, or three from 100 on.
    const size_t jahr_stellen = text.find('/') - 2;
    // "2026/" gives two digits and 26, "20100/" three digits and 100; "20026/" is refused, since
    // three digits must reach 100.
    if (jahr_stellen != (jahr >= 100 ? 3u : 2u) || jahr > 255)
        return false;
    if (r.monat < 1 || r.monat > 12 || r.tag < 1 || r.tag > 31 || r.stunde > 23 || r.minute > 59 ||
        r.sekunde > 60)
        return false;
    r.jahr = 2000 + jahr;
    // Written only after every check, so a failed read leaves the caller's value alone.
    z = r;
    return true;
}

Zeitpunkt zeitpunkt(const std::tm& local)
{
    // std::tm counts years from 1900 and months from 0: 126 and 11 become 2026 and 12.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string zeitpunkt_iso(const Zeitpunkt& z)
{
    char t[40];
    std::snprintf(t, sizeof t, "%04d-%02d-%02d %02d:%02d:%02d", z.jahr, z.monat, z.tag, z.stunde, z.minute,
                  z.sekunde);
    return t;
}

std::string zeitpunkt_deutsch(const Zeitpunkt& z)
{
    char t[40];
    std::snprintf(t, sizeof t, "%02d.%02d.%04d %02d:%02d:%02d", z.tag, z.monat, z.jahr, z.stunde, z.minute,
                  z.sekunde);
    return t;
}

std::string zeit_deutsch(const std::string& text)
{
    Zeitpunkt z;
    return zeitpunkt_lesen(text, z) ? zeitpunkt_deutsch(z) : text;
}
