#pragma once
// What goes over the broker, named once: the topics below zev/<Standort>/
// and the JSON fields of each message. The writers (nachricht.cpp, the
// publishing thread) and the strict reader of followed receivers
// (empfang.cpp) take them from here, so they cannot drift apart.
//
//   zev/<Standort>/<Empfänger>/telegramm              every telegram, QoS 1
//   zev/<Standort>/<Empfänger>/status                 "online" / "offline", retained, nothing else
//   zev/<Standort>/<Empfänger>/ereignis               connection events, not retained
//   zev/<Standort>/<Empfänger>/teilnehmer/<Adresse>   that receiver's view of one participant, retained;
//                                                     an empty retained message removes it
//
// A Standort or Empfänger brings no levels or wildcards of its own (thema_teil).
//
// With Home Assistant on (entdeckung.h), besides:
//   homeassistant/device/<id>/config                  a device's discovery, retained; empty removes it
//   homeassistant/status                              Home Assistant's "online", read: discovery again
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "broker/broker_einstellungen.h"

namespace protokoll {

// The last level of a receiver's topics.
constexpr std::string_view TELEGRAMM = "telegramm", STATUS = "status", EREIGNIS = "ereignis";
// The level below a receiver that holds its participants' rows.
constexpr std::string_view TEILNEHMER = "teilnehmer";

// A telegram's fields, in the order they are written. The reader needs those
// of TELEGRAMM_PFLICHT; the others it takes as they come.
enum TelegrammFeld {
    T_ZEIT, T_NR, T_LAUF, T_EMPFAENGER, T_NAME, T_ADRESSE, T_STATUS, T_RUFART, T_RUFART_TEXT, T_SIGNAL,
    T_LOW_BATT, T_PILOTTON_AUSFALL, T_K, T_POR, T_LEBENDMELDUNG, T_FELDER
};
constexpr std::string_view TELEGRAMM_FELDER[T_FELDER] = {
    "zeit", "nr", "lauf", "empfaenger", "name", "adresse", "status", "rufart", "rufart_text", "signal",
    "low_batt", "pilotton_ausfall", "k", "por", "lebendmeldung"};
constexpr uint32_t TELEGRAMM_PFLICHT = (1u << T_ZEIT) | (1u << T_NR) | (1u << T_LAUF) | (1u << T_NAME) |
                                       (1u << T_ADRESSE) | (1u << T_STATUS) | (1u << T_RUFART) | (1u << T_SIGNAL);

// A connection event's fields ("Verbunden", "Verbindung getrennt"), not retained on …/ereignis.
enum EreignisFeld { E_ZEIT, E_LAUF, E_EREIGNIS, E_FELDER };
constexpr std::string_view EREIGNIS_FELDER[E_FELDER] = {"zeit", "lauf", "ereignis"};

// A participant's row, in the order written. Times are ISO 8601 with the
// offset, as in the telegrams, or null; signals 0 to 255 or null; the alive
// period in seconds or null while none is known.
enum TeilnehmerFeld {
    P_EMPFAENGER, P_ADRESSE, P_NAME, P_GEHOERT, P_ZUSTAND, P_ZUSTAND_TEXT, P_LOW_BATT, P_PILOTTON_AUSFALL,
    P_UEBERFAELLIG, P_SCHWACH, P_TELEGRAMME, P_LOW_BATT_ANZAHL, P_PILOTTON_ANZAHL, P_ERSTES, P_ZULETZT,
    P_LEBENDMELDUNG, P_PERIODE_S, P_SIGNAL, P_SIGNAL_MIN, P_SIGNAL_MAX, P_ZULETZT_STANDORT, P_SIGNAL_BESTES,
    P_FELDER
};
constexpr std::string_view TEILNEHMER_FELDER[P_FELDER] = {
    "empfaenger", "adresse", "name", "gehoert", "zustand", "zustand_text", "low_batt", "pilotton_ausfall",
    "ueberfaellig", "schwach", "telegramme", "low_batt_anzahl", "pilotton_anzahl", "erstes", "zuletzt",
    "lebendmeldung", "periode_s", "signal", "signal_min", "signal_max", "zuletzt_standort", "signal_bestes"};

// A row's "zustand" is a list of ASCII codes, fixed for good (dashboards
// compare them): "nicht_gehoert" or "ok" alone, or those of the states that
// hold, in the order and with the codes of the model's table of state words
// (standort/worte.h: "low_batt", "pilotton_ausfall", "ueberfaellig", "schwach").
constexpr std::string_view CODE_NICHT_GEHOERT = "nicht_gehoert", CODE_OK = "ok";

// Home Assistant's discovery: its prefix, the topic its birth and last will
// go to, and what they say.
constexpr std::string_view HA_VORNE = "homeassistant", HA_STATUS = "homeassistant/status", HA_ONLINE = "online";

} // namespace protokoll

// A name as one topic level: no levels or wildcards of its own, UTF-8, never empty.
std::string thema_teil(std::string_view name);
// "zev/<Standort>/"
std::string standort_thema(const std::string& standort);
// zev/<Standort>/<empfaenger>/<blatt>; `empfaenger` already a topic level.
std::string empfaenger_thema(const std::string& standort, const std::string& empfaenger, std::string_view blatt);
// zev/<Standort>/<Empfänger>/<blatt> of this program's receiver.
std::string thema(const BrokerEinstellungen& e, std::string_view blatt);
// zev/<Standort>/<Empfänger>/teilnehmer/, and with <Adresse>.
std::string teilnehmer_vorne(const BrokerEinstellungen& e);
std::string teilnehmer_thema(const BrokerEinstellungen& e, uint32_t adresse);
