#pragma once
// What the window does with the followed receivers' telegrams waiting: they
// feed the overview and the histories, never the log table, the journal or
// what the program publishes.
#include "broker/empfang.h"
#include "common/cp1252.h"
#include "overview/gefolgte.h"
#include "overview/uebersicht.h"

inline void gefolgte_uebernehmen(Empfangsschlange& schlange, Uebersicht& uebersicht, GefolgteTelegramme& gefolgte)
{
    for (const Gefolgt& g : schlange.abholen()) {
        const std::string name = cp1252_to_utf8(g.name);
        uebersicht.empfangen(g.t, name, g.empfaenger);
        gefolgte.aufnehmen(g.t, name, g.empfaenger);
    }
    uebersicht.abgewiesen_setzen(schlange.abgewiesen());
    uebersicht.folgen_zaehlen(schlange.zukunft(), schlange.fehlend());
}
