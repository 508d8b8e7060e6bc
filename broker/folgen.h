#pragma once
// What the window does with the followed receivers' telegrams waiting: they
// feed the overview and, through the journal's writer, the site's store (and
// so the histories), never the log table, the journal's file or what the
// program publishes.
#include <algorithm>

#include "broker/empfang.h"
#include "common/cp1252.h"
#include "calllog/journal.h"
#include "overview/uebersicht.h"

// Returns how many telegrams it took.
inline size_t gefolgte_uebernehmen(Empfangsschlange& schlange, Uebersicht& uebersicht, Journal* journal)
{
    std::string utf8;
    std::vector<Gefolgt> wartend = schlange.abholen();
    for (Gefolgt& g : wartend) {
        // Most names are plain ASCII, the same in both.
        const bool ascii = std::all_of(g.name.begin(), g.name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        const std::string& name = ascii ? g.name : (utf8 = cp1252_to_utf8(g.name));
        uebersicht.empfangen(g.t, name, g.empfaenger);
        if (journal)
            journal->eintragen(FremdesTelegramm{g.t, name, std::move(g.empfaenger), std::move(g.lauf), g.nr});
    }
    uebersicht.abgewiesen_setzen(schlange.abgewiesen());
    uebersicht.folgen_zaehlen(schlange.zukunft(), schlange.fehlend());
    return wartend.size();
}
