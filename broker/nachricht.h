#pragma once
// What the program publishes, as JSON text: plain C++, no network.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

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

// One row of the participant overview.
struct TeilnehmerZeile {
    std::string name;  // UTF-8
    uint32_t adresse = 0;
    uint64_t telegramme = 0;
    std::string zuletzt, lebendmeldung;  // time stamps as the overview shows them, or empty
    int signal = -1, signal_min = -1, signal_max = -1;  // -1: not heard
    std::string zustand;
};
std::string teilnehmer_json(const TeilnehmerZeile& z);

// Topics below zev/<Standort>/: a name may not bring its own levels or wildcards.
std::string thema_teil(std::string_view name);
