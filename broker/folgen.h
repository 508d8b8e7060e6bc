#pragma once
// What the window does with the followed receivers' telegrams waiting: they
// feed the overview and the histories, never the log table, the journal or
// what the program publishes.
#include <algorithm>

#include "broker/empfang.h"
#include "common/cp1252.h"
#include "overview/gefolgte.h"
#include "overview/uebersicht.h"

inline void gefolgte_uebernehmen(Empfangsschlange& schlange, Uebersicht& uebersicht, GefolgteTelegramme& gefolgte)
{
    std::string utf8;
    for (const Gefolgt& g : schlange.abholen()) {
        // Most names are plain ASCII, the same in both.
        const bool ascii = std::all_of(g.name.begin(), g.name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        const std::string& name = ascii ? g.name : (utf8 = cp1252_to_utf8(g.name));
        uebersicht.empfangen(g.t, name, g.empfaenger);
        gefolgte.aufnehmen(g.t, name, g.empfaenger);
    }
    uebersicht.abgewiesen_setzen(schlange.abgewiesen());
    uebersicht.folgen_zaehlen(schlange.zukunft(), schlange.fehlend());
}
