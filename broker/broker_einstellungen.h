#pragma once
// Where and how to publish: the settings, the broker's address from its URL,
// and what the command line changes. Plain C++.
#include <optional>
#include <string>
#include <vector>

struct BrokerEinstellungen {
    bool an = false;
    std::string url;  // mqtts://host[:port] or mqtt://host[:port]
    std::string benutzer, passwort;
    std::string ca_datei;  // empty: the system's trust store
    std::string standort, empfaenger;
    std::string folgen;  // other receivers of the Standort, separated by commas
    // mqtt:// to a broker that is not on this machine.
    bool unverschluesselt_erlaubt = false;
    // Home Assistant's discovery messages for our receiver and the participants.
    bool homeassistant = false;
};

struct BrokerAdresse {
    bool tls = true;
    std::string host;
    int port = 8883;
    // Unencrypted to this machine alone: the loopback address `host` stood
    // for when it was checked; the connection checks it anew and goes there.
    // Empty: the connection goes to `host` itself.
    std::string ziel;
};

// The address in `url`; none, with the reason in `fehler`, when it is not one,
// when a name cannot form a topic (namen_pruefen), or when it is unencrypted to
// another machine without `unverschluesselt_erlaubt`.
std::optional<BrokerAdresse> broker_adresse(const BrokerEinstellungen& e, std::string& fehler);

// Standort, Empfänger and each followed receiver are one level of the topics
// and part of the client id. `/`, `+`, `#` and control characters become `_`
// (thema_teil); what remains may have at most this many bytes of UTF-8, which
// keeps the longest topic and the client id far below the broker's 65 535.
constexpr size_t NAME_HOECHSTENS = 256;
// False, with the reason in `fehler`, when one of the names is longer.
bool namen_pruefen(const BrokerEinstellungen& e, std::string& fehler);

// The program's settings, as the start made them; off unless a broker is set.
BrokerEinstellungen& broker_einstellungen();

// Whether the numeric address `adresse` is one of this machine's loopback
// addresses: 127.0.0.0/8 (also IPv4-mapped, ::ffff:127.x.x.x) or ::1. A name
// never is, whatever it begins with.
bool ist_loopback(const std::string& adresse);
// Of the addresses a name resolved to, the one to connect to when every one is
// a loopback address (an IPv4 one first, as brokers listen there most); none
// when any one is not, or none is given.
std::optional<std::string> loopback_wahl(const std::vector<std::string>& adressen);
// `host` itself when it is a loopback address, else what loopback_wahl makes
// of the addresses it resolves to now.
std::optional<std::string> loopback_ziel(const std::string& host);

// --broker URL, --standort NAME, --empfaenger NAME, --broker-ca FILE,
// --broker-user NAME, --folgen NAMES, --homeassistant (no value) and `passwort` (from the environment, null when unset)
// override `e`; a broker given turns publishing on. Other arguments stay in
// `rest`. False, with the reason in `fehler`, when an option lacks its value
// or a name given cannot form a topic (namen_pruefen).
bool befehlszeile_anwenden(const std::vector<std::string>& argumente, const char* passwort,
                           BrokerEinstellungen& e, std::vector<std::string>& rest, std::string& fehler);
