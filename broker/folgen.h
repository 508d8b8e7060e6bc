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
    // For the store, handed to the journal's writer at once.
    std::vector<Journal::Eintrag> fuer_speicher;
    if (journal)
        fuer_speicher.reserve(wartend.size());
    for (Gefolgt& g : wartend) {
        // Most names are plain ASCII, the same in both.
        const bool ascii = std::all_of(g.name.begin(), g.name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        const std::string& name = ascii ? g.name : (utf8 = cp1252_to_utf8(g.name));
        uebersicht.empfangen(g.t, name, g.empfaenger);
        if (journal)
            fuer_speicher.emplace_back(FremdesTelegramm{g.t, ascii ? std::move(g.name) : utf8, std::move(g.empfaenger),
                                                        std::move(g.lauf), g.nr});
    }
    if (journal)
        journal->eintragen(std::move(fuer_speicher));
    uebersicht.abgewiesen_setzen(schlange.abgewiesen());
    uebersicht.folgen_zaehlen(schlange.zukunft(), schlange.fehlend());
    return wartend.size();
}
