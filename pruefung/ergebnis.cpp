/*
 * Turns the result's enums into German words as UTF-8 bytes, taking the names of the participants'
 * states from standort/worte.h. Each switch has no default: its last case breaks to the return
 * below, where a value outside the enum ends up too, so a word function returns a valid text for
 * whatever it gets.
 */
#include "pruefung/ergebnis.h"

#include "standort/worte.h"

const char* urteil_wort(Urteil u)
{
    switch (u) {
    case Urteil::BESTANDEN: return "bestanden";
    case Urteil::MANGEL: return "Mangel";
    case Urteil::NICHT_GEPRUEFT: break;
    }
    // The literal is split because a hex escape takes all hex digits that follow it: unsplit, the
    // f would become part of \xBC.
    return "nicht gepr\xC3\xBC" "ft";
}

const char* mangelgrund_wort(Mangelgrund g)
{
    switch (g) {
    case Mangelgrund::NICHT_GEHOERT: return WORT_NICHT_GEHOERT;
    case Mangelgrund::KEIN_PRUEFRUF: return "kein Pr\xC3\xBC" "fruf";
    case Mangelgrund::SCHWACHES_SIGNAL: return zustandswort(Zustand::SCHWACH);
    case Mangelgrund::LOW_BATT: return zustandswort(Zustand::LOW_BATT);
    case Mangelgrund::PILOTTON: return zustandswort(Zustand::PILOTTON);
    case Mangelgrund::UEBERFAELLIG: break;
    }
    return zustandswort(Zustand::UEBERFAELLIG);
}

std::string gruende_text(const std::vector<Mangelgrund>& gruende)
{
    std::string text;
    // Keeps the list's order and any duplicates; the separator goes in only when text already
    // stands before it.
    for (Mangelgrund g : gruende)
        text += (text.empty() ? "" : ", ") + std::string(mangelgrund_wort(g));
    return text;
}

const char* art_wort(Teilnehmerart a)
{
    switch (a) {
    case Teilnehmerart::TASTER: return "Taster";
    case Teilnehmerart::REPEATER: return "Repeater";
    case Teilnehmerart::ZENTRALE: return "Zentrale";
    case Teilnehmerart::PAGER: return "Pager";
    case Teilnehmerart::UNBEKANNT: break;
    }
    return "";
}

const char* batterie_wort(Batterie b)
{
    switch (b) {
    case Batterie::OK: return "OK";
    case Batterie::LOW: return zustandswort(Zustand::LOW_BATT);
    case Batterie::GEWECHSELT: return "gewechselt";
    case Batterie::UNBEKANNT: break;
    }
    return "";
}

const char* gesamturteil_wort(Gesamturteil g)
{
    switch (g) {
    case Gesamturteil::BESTANDEN: return "bestanden";
    case Gesamturteil::BESTANDEN_MIT_MAENGELN: return "bestanden mit M\xC3\xA4ngeln";
    case Gesamturteil::NICHT_BESTANDEN: break;
    }
    return "nicht bestanden";
}
