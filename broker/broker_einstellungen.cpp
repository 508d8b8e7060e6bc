#include "broker/broker_einstellungen.h"

#include <cstdlib>

#include "broker/aufloesen.h"
#include "broker/empfang.h"
#include "broker/nachricht.h"

namespace {

// "127.0.0.1": four decimal parts of at most three digits, each at most 255.
bool ipv4_teile(const std::string& s, int (&teile)[4])
{
    size_t i = 0;
    for (int n = 0; n < 4; ++n) {
        if (n > 0 && (i >= s.size() || s[i++] != '.'))
            return false;
        int wert = 0, ziffern = 0;
        // Takes up to four digits, one more than allowed, so that "1270" is seen as too long below
        // while `wert` stays at most 9999 and cannot overflow.
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && ziffern < 4) {
            wert = wert * 10 + (s[i++] - '0');
            ++ziffern;
        }
        if (ziffern == 0 || ziffern > 3 || wert > 255)
            return false;
        teile[n] = wert;
    }
    // Text left over makes it no address: "127.0.0.1.example.org" stops at the fourth dot and is
    // refused, so a host name cannot pass for loopback by its beginning.
    return i == s.size();
}

bool ipv4_loopback(const std::string& s)
{
    int teile[4];
    return ipv4_teile(s, teile) && teile[0] == 127;
}

} // namespace

std::optional<BrokerAdresse> broker_adresse(const BrokerEinstellungen& e, std::string& fehler)
{
    BrokerAdresse a;
    std::string rest;
    if (e.url.rfind("mqtts://", 0) == 0) {
        rest = e.url.substr(8);
    } else if (e.url.rfind("mqtt://", 0) == 0) {
        a.tls = false;
        a.port = 1883;
        rest = e.url.substr(7);
    } else {
        fehler = "Die Broker-Adresse muss mit mqtts:// oder mqtt:// beginnen.";
        return std::nullopt;
    }
    if (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    // "[::1]:8883", "host:8883", "host".
    size_t doppelpunkt = std::string::npos;
    if (!rest.empty() && rest[0] == '[') {
        const size_t zu = rest.find(']');
        if (zu == std::string::npos) {
            fehler = "Die Broker-Adresse ist unvollständig.";
            return std::nullopt;
        }
        // For "[::1]:8883" `zu` is 4, which gives the host "::1" and puts the port's colon at 5.
        // The brackets keep the colons inside the address from being taken for it.
        a.host = rest.substr(1, zu - 1);
        if (zu + 1 < rest.size()) {
            if (rest[zu + 1] != ':') {
                fehler = "Die Broker-Adresse ist unvollständig.";
                return std::nullopt;
            }
            doppelpunkt = zu + 1;
        }
    } else {
        doppelpunkt = rest.find(':');
        // Without a colon `doppelpunkt` is npos, and substr then yields the whole rest as host.
        a.host = rest.substr(0, doppelpunkt);
    }
    if (doppelpunkt != std::string::npos) {
        const std::string port = rest.substr(doppelpunkt + 1);
        char* ende = nullptr;
        const long p = std::strtol(port.c_str(), &ende, 10);
        // "host:" is refused for its empty port and "8883x" for what follows the digits. A number
        // too big for long is clamped by strtol and so fails the upper limit.
        if (port.empty() || *ende || p < 1 || p > 65535) {
            fehler = "Der Port der Broker-Adresse ist ungültig.";
            return std::nullopt;
        }
        a.port = int(p);
    }
    if (a.host.empty() || a.host.find_first_of("/@ ") != std::string::npos) {
        fehler = "Die Broker-Adresse nennt keinen Rechner.";
        return std::nullopt;
    }
    if (!namen_pruefen(e, fehler))
        return std::nullopt;
    if (!a.tls && !e.unverschluesselt_erlaubt) {
        // A name counts as this machine only when everything it resolves to
        // is; the connection checks again and goes to the address checked.
        const std::optional<std::string> ziel = loopback_ziel(a.host);
        if (!ziel) {
            fehler = "Unverschlüsselt (mqtt://) nur zu diesem Rechner; sonst mqtts:// verwenden "
                     "oder unverschlüsselte Verbindungen ausdrücklich erlauben.";
            return std::nullopt;
        }
        a.ziel = *ziel;
    }
    return a;
}

BrokerEinstellungen& broker_einstellungen()
{
    // Created at the first call and kept until the program ends; changes made through the
    // reference are seen by every later caller.
    static BrokerEinstellungen e;
    return e;
}

bool namen_pruefen(const BrokerEinstellungen& e, std::string& fehler)
{
    // Measures the name as it will stand in the topic, after thema_teil. The followed names below
    // come from gefolgte_empfaenger already converted, so their size is compared directly.
    const auto zu_lang = [](const std::string& name) { return thema_teil(name).size() > NAME_HOECHSTENS; };
    std::string was;
    if (zu_lang(e.standort))
        was = "Der Standort";
    else if (zu_lang(e.empfaenger))
        was = "Der Name des Empfängers";
    else
        for (const std::string& r : gefolgte_empfaenger(e))
            if (r.size() > NAME_HOECHSTENS)
                was = "Der Name eines gefolgten Empfängers";
    if (was.empty())
        return true;
    fehler = was + " ist zu lang (höchstens " + std::to_string(NAME_HOECHSTENS) + " Byte in UTF-8).";
    return false;
}

bool ist_loopback(const std::string& adresse)
{
    if (adresse == "::1")
        return true;
    const std::string abgebildet = "::ffff:";
    if (adresse.size() > abgebildet.size() && adresse.compare(0, abgebildet.size(), abgebildet) == 0)
        return ipv4_loopback(adresse.substr(abgebildet.size()));
    return ipv4_loopback(adresse);
}

std::optional<std::string> loopback_wahl(const std::vector<std::string>& adressen)
{
    std::optional<std::string> wahl;
    for (const std::string& a : adressen) {
        if (!ist_loopback(a))
            return std::nullopt;
        if (!wahl || (wahl->find(':') != std::string::npos && a.find(':') == std::string::npos))
            wahl = a;
    }
    return wahl;
}

std::optional<std::string> loopback_ziel(const std::string& host)
{
    if (ist_loopback(host))
        return host;
    return loopback_wahl(adressen_aufloesen(host));
}

bool befehlszeile_anwenden(const std::vector<std::string>& argumente, const char* passwort,
                           BrokerEinstellungen& e, std::vector<std::string>& rest, std::string& fehler)
{
    // The pointers lead straight into `e`, so options read before a failure have already changed
    // it.
    const std::pair<const char*, std::string*> optionen[] = {
        {"--broker", &e.url},           {"--standort", &e.standort},   {"--empfaenger", &e.empfaenger},
        {"--broker-ca", &e.ca_datei},   {"--broker-user", &e.benutzer}, {"--folgen", &e.folgen},
    };
    for (size_t i = 0; i < argumente.size(); ++i) {
        const std::string& a = argumente[i];
        if (a == "--homeassistant") {
            e.homeassistant = true;
            continue;
        }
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
                // Steps over the value so that the loop does not read it as an option of its own.
                wert = argumente[++i];
            } else if (a.rfind(n + "=", 0) == 0) {
                // The "=" belongs to the comparison; without it "--broker-ca=x" would match
                // "--broker".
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
        // An empty value, as in "--broker=", turns publishing off.
        if (ziel == &e.url)
            e.an = !wert.empty();
    }
    // Null keeps the password `e` already has, while an empty string replaces it.
    if (passwort)
        e.passwort = passwort;
    // Names given here are checked here: the site box ends with a message.
    // Stored ones are the dialog's, which checks them itself.
    for (const std::string& a : argumente)
        for (const char* n : {"--standort", "--empfaenger", "--folgen"})
            if (a.rfind(n, 0) == 0 && !namen_pruefen(e, fehler))
                return false;
    return true;
}
