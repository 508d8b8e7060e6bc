/*
 * Holds the one settings object of the program, overrides it from command-line arguments and turns
 * its URL into host, port and encryption. `broker_adresse` takes the URL apart from left to right
 * (scheme, host, port) and applies the rule on unencrypted connections last, when the host is
 * known. Both it and `befehlszeile_anwenden` report the first problem as text in `fehler` and stop
 * there.
 */
#include "broker/einstellungen.h"

#include <cstdlib>

std::optional<BrokerAdresse> broker_adresse(const BrokerEinstellungen& e, std::string& fehler)
{
    BrokerAdresse a;
    std::string rest;
    if (e.url.rfind("mqtts://", 0) == 0) {
        rest = e.url.substr(8);
    } else if (e.url.rfind("mqtt://", 0) == 0) {
        // The struct starts out as TLS on port 8883, so only the unencrypted scheme has to change
        // the defaults.
        a.tls = false;
        a.port = 1883;
        rest = e.url.substr(7);
    } else {
        fehler = "Die Broker-Adresse muss mit mqtts:// oder mqtt:// beginnen.";
        return std::nullopt;
    }
    // One closing slash is tolerated; a longer path is refused further down.
    if (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    // "[::1]:8883", "host:8883", "host".
    size_t doppelpunkt = std::string::npos;
    // Brackets keep the colons of an IPv6 address apart from the one before the port: in
    // "[::1]:8883" `zu` is 4, the host is "::1" and the port's colon is at 5.
    if (!rest.empty() && rest[0] == '[') {
        const size_t zu = rest.find(']');
        if (zu == std::string::npos) {
            fehler = "Die Broker-Adresse ist unvollständig.";
            return std::nullopt;
        }
        a.host = rest.substr(1, zu - 1);
        if (zu + 1 < rest.size()) {
            if (rest[zu + 1] != ':') {
                fehler = "Die Broker-Adresse ist unvollständig.";
                return std::nullopt;
            }
            doppelpunkt = zu + 1;
        }
    } else {
        // Without a colon `substr` takes the whole rest as the host. An IPv6 address without
        // brackets is split at its first colon and fails the port check.
        doppelpunkt = rest.find(':');
        a.host = rest.substr(0, doppelpunkt);
    }
    if (doppelpunkt != std::string::npos) {
        const std::string port = rest.substr(doppelpunkt + 1);
        char* ende = nullptr;
        const long p = std::strtol(port.c_str(), &ende, 10);
        // "host:" is an error, not the default port. `*ende` refuses trailing characters as in
        // "8883x", and a number too large for long is clamped and fails the range.
        if (port.empty() || *ende || p < 1 || p > 65535) {
            fehler = "Der Port der Broker-Adresse ist ungültig.";
            return std::nullopt;
        }
        a.port = int(p);
    }
    // Refuses paths and also "user@host": the user name has a setting of its own.
    if (a.host.empty() || a.host.find_first_of("/@ ") != std::string::npos) {
        fehler = "Die Broker-Adresse nennt keinen Rechner.";
        return std::nullopt;
    }
    if (!a.tls && !ist_loopback(a.host) && !e.unverschluesselt_erlaubt) {
        fehler = "Unverschlüsselt (mqtt://) nur zu diesem Rechner; sonst mqtts:// verwenden "
                 "oder unverschlüsselte Verbindungen ausdrücklich erlauben.";
        return std::nullopt;
    }
    return a;
}

// Created on the first call; all callers share the object, so a change through the reference is
// seen everywhere.
BrokerEinstellungen& broker_einstellungen()
{
    static BrokerEinstellungen e;
    return e;
}

bool ist_loopback(const std::string& host)
{
    // Compares text without a name lookup. The host arrives without its brackets, hence "::1".
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// Appends to `rest` without clearing it. When it returns false, options before the faulty one are
// already in `e`.
bool befehlszeile_anwenden(const std::vector<std::string>& argumente, const char* passwort,
                           BrokerEinstellungen& e, std::vector<std::string>& rest, std::string& fehler)
{
    const std::pair<const char*, std::string*> optionen[] = {
        {"--broker", &e.url},           {"--standort", &e.standort},   {"--empfaenger", &e.empfaenger},
        {"--broker-ca", &e.ca_datei},   {"--broker-user", &e.benutzer},
    };
    for (size_t i = 0; i < argumente.size(); ++i) {
        const std::string& a = argumente[i];
        std::string* ziel = nullptr;
        std::string wert;
        bool gefunden = false;
        for (const auto& [name, feld] : optionen) {
            const std::string n = name;
            if (a == n) {
                if (i + 1 >= argumente.size()) {
                    fehler = n + " braucht einen Wert.";
                    return false;
                }
                // Takes the next argument whatever it looks like, even one beginning with "--",
                // and steps past it.
                wert = argumente[++i];
            } else if (a.rfind(n + "=", 0) == 0) {
                // The equals sign belongs to the comparison, since "--broker" is also the
                // beginning of "--broker-ca" and "--broker-user".
                wert = a.substr(n.size() + 1);
            } else {
                continue;
            }
            ziel = feld;
            gefunden = true;
            break;
        }
        if (!gefunden) {
            rest.push_back(a);
            continue;
        }
        *ziel = wert;
        // Giving "--broker=" with nothing after it switches publishing off, even if the stored
        // settings had it on.
        if (ziel == &e.url)
            e.an = !wert.empty();
    }
    if (passwort)
        e.passwort = passwort;
    return true;
}
