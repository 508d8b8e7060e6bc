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
};

struct BrokerAdresse {
    bool tls = true;
    std::string host;
    int port = 8883;
};

// The address in `url`; none, with the reason in `fehler`, when it is not one
// or when it is unencrypted to another machine without `unverschluesselt_erlaubt`.
std::optional<BrokerAdresse> broker_adresse(const BrokerEinstellungen& e, std::string& fehler);

// The program's settings, as the start made them; off unless a broker is set.
BrokerEinstellungen& broker_einstellungen();

// Whether `host` names this machine's loopback interface.
bool ist_loopback(const std::string& host);

// --broker URL, --standort NAME, --empfaenger NAME, --broker-ca FILE,
// --broker-user NAME and `passwort` (from the environment, null when unset)
// override `e`; a broker given turns publishing on. Other arguments stay in
// `rest`. False, with the reason in `fehler`, when an option lacks its value.
bool befehlszeile_anwenden(const std::vector<std::string>& argumente, const char* passwort,
                           BrokerEinstellungen& e, std::vector<std::string>& rest, std::string& fehler);
