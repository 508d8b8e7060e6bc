/*
 * Feeds broker URLs and command lines into the settings and checks what comes out. One half hands
 * a settings object to broker_adresse, which returns host, port and encryption, or nothing plus an
 * error text. The other half lets befehlszeile_anwenden overwrite stored settings in place, with
 * unknown arguments handed back in a separate list. Both functions report trouble through the same
 * kind of string argument, so the tests look at the return value first and at the text after it.
 */
#include "broker/einstellungen.h"

#include <gtest/gtest.h>

namespace {

TEST(BrokerAdresse, UrlsAndTheLoopbackRule)
{
    const struct {
        const char* url;
        bool erlaubt;  // unencrypted to another machine allowed
        bool gut;
        bool tls;
        const char* host;
        // With no port in the URL, the scheme decides: 8883 for mqtts and 1883 for mqtt. Rejected
        // rows carry an empty host and port 0 as fillers, which are not compared. Brackets around
        // an IPv6 address are not part of the host.
        int port;
    } faelle[] = {
        {"mqtts://broker.example.org", false, true, true, "broker.example.org", 8883},
        {"mqtts://broker.example.org:9000/", false, true, true, "broker.example.org", 9000},
        {"mqtt://127.0.0.1:18830", false, true, false, "127.0.0.1", 18830},
        {"mqtt://localhost", false, true, false, "localhost", 1883},
        {"mqtt://[::1]:1884", false, true, false, "::1", 1884},
        {"mqtts://[fe80::1]", false, true, true, "fe80::1", 8883},
        // Unencrypted to another machine only when allowed.
        {"mqtt://broker.example.org", false, false, false, "", 0},
        {"mqtt://broker.example.org", true, true, false, "broker.example.org", 1883},
        {"http://broker", false, false, false, "", 0},
        {"mqtts://", false, false, false, "", 0},
        {"mqtts://host:0", false, false, false, "", 0},
        {"mqtts://host:99999", false, false, false, "", 0},
        {"mqtts://host:12x", false, false, false, "", 0},
        {"mqtts://user@host", false, false, false, "", 0},
        {"mqtts://[::1", false, false, false, "", 0},
    };
    for (const auto& f : faelle) {
        BrokerEinstellungen e;
        e.url = f.url;
        e.unverschluesselt_erlaubt = f.erlaubt;
        std::string fehler;
        const auto a = broker_adresse(e, fehler);
        // This must be an ASSERT: a wrong outcome ends the test here, before the lines below
        // compare fields of an address against filler values.
        ASSERT_EQ(a.has_value(), f.gut) << f.url;
        if (!a) {
            EXPECT_FALSE(fehler.empty()) << f.url;
            continue;
        }
        EXPECT_EQ(a->tls, f.tls) << f.url;
        EXPECT_EQ(a->host, f.host) << f.url;
        EXPECT_EQ(a->port, f.port) << f.url;
    }
}

TEST(Befehlszeile, OverridesTheStoredSettings)
{
    BrokerEinstellungen e;
    e.url = "mqtts://alt";
    e.standort = "Alt";
    e.passwort = "gespeichert";
    std::vector<std::string> rest;
    std::string fehler;
    // An option's value may be the next argument or follow an equals sign, and a value may hold
    // spaces.
    ASSERT_TRUE(befehlszeile_anwenden({"--broker", "mqtts://neu:8884", "--standort=Haus 2", "--ohne-fenster",
                                       "--empfaenger", "rx", "--broker-ca", "/ca.pem", "--broker-user", "u"},
                                      "geheim", e, rest, fehler));
    EXPECT_TRUE(e.an);
    EXPECT_EQ(e.url, "mqtts://neu:8884");
    EXPECT_EQ(e.standort, "Haus 2");
    EXPECT_EQ(e.empfaenger, "rx");
    EXPECT_EQ(e.ca_datei, "/ca.pem");
    EXPECT_EQ(e.benutzer, "u");
    EXPECT_EQ(e.passwort, "geheim");
    EXPECT_EQ(rest, std::vector<std::string>{"--ohne-fenster"});

    // Without the variable the stored password stays; an option without its value is an error.
    BrokerEinstellungen f;
    f.passwort = "gespeichert";
    // A null pointer stands for a password variable that is not set. With no options at all, an
    // also stays false, so it is naming a broker that switches it on above.
    EXPECT_TRUE(befehlszeile_anwenden({}, nullptr, f, rest, fehler));
    EXPECT_EQ(f.passwort, "gespeichert");
    EXPECT_FALSE(f.an);
    EXPECT_FALSE(befehlszeile_anwenden({"--standort"}, nullptr, f, rest, fehler));
    EXPECT_NE(fehler.find("--standort"), std::string::npos);
}

} // namespace
