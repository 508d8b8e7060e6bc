/*
 * Builds the typed cell values shared by the window and the exports, and formats points in time.
 * Each factory also decides what counts as empty, which the writers test before they look at the
 * kind. Times pass through zeitpunkt() into local calendar fields before they become text.
 */
#include "overview/uebersicht_zellen.h"

#include <cstdio>

#include "common/ortszeit.h"

Zellwert Zellwert::als_text(std::string text)
{
    Zellwert w;
    // Must come before the move, which may leave text empty.
    w.leer = text.empty();
    w.text = std::move(text);
    return w;
}

// Zero is a value like any other and not an empty cell.
Zellwert Zellwert::als_zahl(int64_t zahl)
{
    Zellwert w;
    w.art = Zellart::ZAHL;
    w.leer = false;
    w.zahl = zahl;
    return w;
}

Zellwert Zellwert::als_zeit(Zeit_ms zeit)
{
    Zellwert w;
    w.art = Zellart::ZEIT;
    w.leer = zeit == 0;
    w.zeit = zeit;
    return w;
}

// std::tm counts years from 1900 and months from 0: 126 and 11 become 2026 and 12.
Zeitpunkt zeitpunkt(const std::tm& local)
{
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

Zeitpunkt zeitpunkt(Zeit_ms zeit)
{
    return zeitpunkt(ortszeit(time_t(sekunde_von(zeit))));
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
