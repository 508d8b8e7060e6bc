#pragma once
// What the program publishes, as JSON text: plain C++, no network.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "broker/protokoll.h"
#include "calllog/telegram.h"

// `text` as a JSON string with its quotes. Valid UTF-8 stays; any byte that is
// not part of a valid sequence is taken as Windows-1252, so the result is
// always valid UTF-8. Quotes, backslashes and control characters are escaped.
std::string json_text(std::string_view text);

// "2026-12-16T00:56:02.125+01:00": local time, milliseconds, the offset from UTC.
std::string iso_zeit(time_t zeit, unsigned ms);

// The telegram's message: `nr` counts the telegrams of receiver `empfaenger`'s run `lauf`.
std::string telegramm_json(const Telegramm& t, uint64_t nr, const std::string& lauf, const std::string& empfaenger);

// A connection row ("Verbunden", "Verbindung getrennt") as an event.
std::string ereignis_json(const std::string& text, time_t zeit, unsigned ms, const std::string& lauf);

// One participant's row, in plain values: what this program's receiver heard
// of it and the site model's judgement (teilnehmerzeilen.h fills it).
struct TeilnehmerWerte {
    std::string name;  // UTF-8
    uint32_t adresse = 0;
    bool verzeichnis = false;  // a directory record names it
    bool gehoert = false;  // a telegram since the last reset, at any receiver the program hears
    uint64_t telegramme = 0, low_batt_anzahl = 0, pilotton_anzahl = 0;
    int64_t erstes_ms = 0, zuletzt_ms = 0, lebendmeldung_ms = 0;  // ms since 1970; 0 none
    int64_t periode_s = 0;  // the alive period; 0 none known
    int signal = -1, signal_min = -1, signal_max = -1;  // 0 to 255; -1 none
    bool low_batt = false, pilotton_ausfall = false, ueberfaellig = false, schwach = false;
    std::string zustand_text;  // UTF-8, as the window shows the state
    // The site's view, every receiver the program hears: the newest telegram,
    // and the latest signal at the receiver that hears it best.
    int64_t standort_zuletzt_ms = 0;
    int signal_bestes = -1;
};
// The row at zev/<Standort>/<empfaenger>/teilnehmer/<Adresse> (protokoll.h).
std::string teilnehmer_json(const TeilnehmerWerte& w, const std::string& empfaenger);
