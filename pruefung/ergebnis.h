#pragma once
// The result of an inspection as plain values: the site's and the
// inspector's data, a verdict per directory participant in directory order,
// the unknown senders apart, the work done and the overall verdict. The
// record (PDF), the worksheet (HTML) and the window read this and nothing
// else; pruefung/pruefung.h makes it from the site model. Texts are UTF-8,
// times milliseconds since 1970 (UTC), 0 none.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A participant's verdict.
enum class Urteil : uint8_t { BESTANDEN, MANGEL, NICHT_GEPRUEFT };
// "bestanden", "Mangel", "nicht geprüft".
const char* urteil_wort(Urteil u);

// Why a participant has a defect, in the order the texts list them.
enum class Mangelgrund : uint8_t {
    NICHT_GEHOERT,     // "nicht gehört": not heard during the inspection
    KEIN_PRUEFRUF,     // "kein Prüfruf": a call button heard, but no call from it
    SCHWACHES_SIGNAL,  // "schwaches Signal": its newest signal under the threshold
    LOW_BATT,          // "low batt": its latest telegram reports a low battery
    PILOTTON,          // "Pilotton Ausfall": its latest telegram reports a pilot-tone failure
    UEBERFAELLIG,      // "Lebendmeldung überfällig"
};
constexpr int MANGELGRUENDE = 6;
const char* mangelgrund_wort(Mangelgrund g);
// "nicht gehört, kein Prüfruf" (the reasons joined by ", "), "" none.
std::string gruende_text(const std::vector<Mangelgrund>& gruende);

// What a participant is, by the call types heard from it.
enum class Teilnehmerart : uint8_t { UNBEKANNT, TASTER, REPEATER, ZENTRALE, PAGER };
// "", "Taster", "Repeater", "Zentrale", "Pager".
const char* art_wort(Teilnehmerart a);

// The battery as the inspection saw it.
enum class Batterie : uint8_t {
    UNBEKANNT,    // not heard
    OK,           // heard, no low battery
    LOW,          // its latest telegram reports a low battery
    GEWECHSELT,   // a power-on after low-battery telegrams, and none low since
};
// "", "OK", "low batt", "gewechselt".
const char* batterie_wort(Batterie b);

enum class Gesamturteil : uint8_t { BESTANDEN, BESTANDEN_MIT_MAENGELN, NICHT_BESTANDEN };
// "bestanden", "bestanden mit Mängeln", "nicht bestanden".
const char* gesamturteil_wort(Gesamturteil g);

// The inspection's data as the inspector entered them.
struct Pruefdaten {
    std::string objekt_name, objekt_adresse;  // the site
    std::string auftraggeber;                 // the customer
    std::string pruefer_name, pruefer_firma, pruefer_qualifikation;
    std::string art;         // "Inbetriebnahme", "wiederkehrende Prüfung", "Instandsetzung" or free text
    std::string grundlage;   // free text
    std::string naechste;    // the next inspection's date, "JJJJ-MM-TT", "" none
    int64_t beginn_ms = 0, ende_ms = 0;  // ende 0: still running
};

// One participant's line.
struct Pruefzeile {
    std::string name;
    uint32_t adresse = 0;
    bool sammel = false;  // unknown senders only: the shared row of those beyond the bound
    Teilnehmerart art = Teilnehmerart::UNBEKANNT;

    Urteil urteil = Urteil::NICHT_GEPRUEFT;  // the verdict that counts
    std::vector<Mangelgrund> gruende;        // what the telegrams showed, in enum order
    bool von_hand = false;                   // `urteil` was set by hand
    std::string bemerkung;                   // the hand verdict's remark

    bool gehoert = false;
    uint64_t telegramme = 0;
    int64_t pruefruf_ms = 0;   // its newest test call (a call, not an alive message)
    uint32_t pruefrufe = 0;    // test calls received
    int64_t zuletzt_ms = 0;    // its newest telegram
    std::string bester_empfaenger;  // the receiver that heard it best, "" none
    int signal = -1;                // its newest signal there (0 to 255), -1 none
    Batterie batterie = Batterie::UNBEKANNT;
    int64_t batteriewechsel_ms = 0;  // the newest battery change found
};

// An entry of the work done: a battery change found, or a hand verdict's remark.
struct Arbeit {
    enum Art : uint8_t { BATTERIEWECHSEL, BEMERKUNG } art = BEMERKUNG;
    int64_t zeit_ms = 0;  // the change's time, or when the remark was made
    std::string name;
    uint32_t adresse = 0;
    std::string text;     // "Batteriewechsel" or the remark
};

struct Pruefergebnis {
    Pruefdaten daten;
    std::vector<std::string> dateien;     // directory and pager files read
    std::vector<std::string> empfaenger;  // receivers heard, ours first
    int signal_schwelle = 0;              // a signal below this (0 to 255) is weak
    int64_t erstes_ms = 0, letztes_ms = 0;  // first and newest telegram of the inspection

    std::vector<Pruefzeile> teilnehmer;   // directory participants, in directory order
    std::vector<Pruefzeile> unbekannte;   // senders not in the directory, in order heard
    std::vector<Arbeit> arbeiten;         // by time

    Gesamturteil gesamt = Gesamturteil::BESTANDEN;
    size_t bestanden = 0, maengel = 0, nicht_geprueft = 0;  // directory participants by verdict
};
