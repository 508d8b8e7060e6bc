/*
 * Checks how broker settings become an address to connect to, or a refusal with a message.
 * broker_adresse() judges the URL and the names and returns host, port and encryption, or nothing
 * and a text in fehler. The loopback rule is tried first on bare addresses and lists of resolved
 * ones, then through mqtt URLs, where it decides whether a connection without encryption is let
 * through. befehlszeile_anwenden() works on settings that may already hold stored values and hands
 * back the options it does not know.
 */
#include "broker/broker_einstellungen.h"

#include <gtest/gtest.h>

namespace {

// Without a port, mqtts gets 8883 and mqtt 1883. The brackets keep an IPv6 address apart from the
// port and are not part of the host: "[::1]:1884" gives "::1" and 1884.
TEST(BrokerAdresse, UrlsAndTheLoopbackRule)
{
    // In the refused rows tls, host and port are mere fillers that the loop does not read. Ports
    // are refused at 0, above 65535 and with anything after the digits, as in "12x".
    const struct {
        const char* url;
        bool erlaubt;  // unencrypted to another machine allowed
        bool gut;
        bool tls;
        const char* host;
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
        // Ends the test on a mismatch, because the checks below reach into the optional, which
        // must not be done when it is empty.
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

TEST(Loopback, OnlyAddressesOfThisMachineAndNamesThatResolveToThemAlone)
{
    // Numeric addresses, as the resolver hands them over.
    const struct {
        // True for four parts of at most 255 with 127 in front, for ::1, and for such an IPv4
        // address mapped into IPv6. Names are refused, even "localhost": they have to be resolved
        // first.
        const char* adresse;
        bool loopback;
    } adressen[] = {
        {"127.0.0.1", true},       {"127.255.3.4", true},  {"::1", true},
        {"::ffff:127.0.0.1", true}, {"128.0.0.1", false},   {"10.127.0.1", false},
        {"127.0.0.256", false},    {"127.0.0", false},     {"127.0.0.1.5", false},
        {"127.evil.example", false}, {"127.0.0.1.evil.example", false}, {"localhost", false},
        {"::2", false},            {"::ffff:10.0.0.1", false}, {"fe80::1", false}, {"", false},
    };
    for (const auto& a : adressen)
        EXPECT_EQ(ist_loopback(a.adresse), a.loopback) << a.adresse;

    // What a name resolved to: every address must be this machine's.
    const struct {
        // A single address elsewhere refuses the whole name, since the connection might go there.
        // Among loopback addresses the IPv4 one wins even if it stands second, and a name without
        // any address is refused.
        std::vector<std::string> aufgeloest;
        const char* ziel;  // null: refused
    } namen[] = {
        {{"127.0.0.1"}, "127.0.0.1"},
        {{"::1", "127.0.0.1"}, "127.0.0.1"},
        {{"::1"}, "::1"},
        {{"127.0.0.1", "192.0.2.7"}, nullptr},
        {{"192.0.2.7"}, nullptr},
        {{"::1", "2001:db8::1"}, nullptr},
        {{}, nullptr},
    };
    for (const auto& n : namen) {
        const std::optional<std::string> ziel = loopback_wahl(n.aufgeloest);
        ASSERT_EQ(ziel.has_value(), n.ziel != nullptr) << testing::PrintToString(n.aufgeloest);
        if (ziel) {
            EXPECT_EQ(*ziel, n.ziel);
        }
    }

    // Whole addresses: a name that begins like a loopback address is a name;
    // these do not resolve here, and an unencrypted connection to them is refused.
    const struct {
        const char* url;
        const char* ziel;  // null: refused
    } urls[] = {
        {"mqtt://127.0.0.1:18830", "127.0.0.1"},
        {"mqtt://127.3.2.1", "127.3.2.1"},
        {"mqtt://[::1]", "::1"},
        {"mqtt://localhost", "127.0.0.1"},
        {"mqtt://127.evil.example", nullptr},
        {"mqtt://127.0.0.1.evil.example:1883", nullptr},
        {"mqtt://[::1.evil.example]", nullptr},
    };
    for (const auto& u : urls) {
        BrokerEinstellungen e;
        e.url = u.url;
        std::string fehler;
        const auto a = broker_adresse(e, fehler);
        ASSERT_EQ(a.has_value(), u.ziel != nullptr) << u.url;
        if (a) {
            EXPECT_EQ(a->ziel, u.ziel) << u.url;
        } else {
            // Looks for the text of the loopback rule, so that a URL refused for some other reason
            // does not pass as a success.
            EXPECT_NE(fehler.find("nur zu diesem Rechner"), std::string::npos) << u.url;
        }
    }
    // Encrypted, or unencrypted where allowed, the name is the broker's to check.
    BrokerEinstellungen e;
    // The same host that is refused above over mqtt is accepted over mqtts: the loopback rule
    // applies to unencrypted connections.
    e.url = "mqtts://127.evil.example";
    std::string fehler;
    ASSERT_TRUE(broker_adresse(e, fehler));
    EXPECT_EQ(broker_adresse(e, fehler)->ziel, "");
}

TEST(Namen, ThatCannotFormATopicAreRefused)
{
    // The limit is tested on both sides, with a name of just the allowed length and one a single
    // byte longer.
    const std::string lang(NAME_HOECHSTENS, 'x'), zu_lang(NAME_HOECHSTENS + 1, 'x');
    std::string umlaute;  // two bytes each in UTF-8
    // Half as many letters of two bytes fill the limit exactly, so one more "u" is too much. This
    // shows that bytes are counted and not letters.
    for (size_t i = 0; i < NAME_HOECHSTENS / 2; ++i)
        umlaute += "\xc3\xbc";
    const struct {
        std::string standort, empfaenger, folgen;
        const char* fehler;  // null: taken
    } faelle[] = {
        {lang, lang, lang, nullptr},
        {umlaute, "rx", "", nullptr},
        {"Haus 1/2+#", "rx", "", nullptr},  // replaced, see thema_teil
        {zu_lang, "rx", "", "Der Standort"},
        {umlaute + "u", "rx", "", "Der Standort"},
        {std::string(70000, 'S'), "rx", "", "Der Standort"},
        {"S", zu_lang, "", "Empfängers"},
        {"S", "rx", "Haus-B, " + zu_lang, "gefolgten"},
    };
    for (const auto& f : faelle) {
        BrokerEinstellungen e;
        // Encrypted and valid, so a refusal in this loop can come only from the names.
        e.url = "mqtts://broker.example.org";
        e.standort = f.standort;
        e.empfaenger = f.empfaenger;
        e.folgen = f.folgen;
        std::string fehler;
        const bool gut = broker_adresse(e, fehler).has_value();
        EXPECT_EQ(gut, f.fehler == nullptr) << f.standort.size() << " " << f.empfaenger.size();
        if (f.fehler) {
            // The message has to point to the setting at fault. In the last row that is one name
            // in a comma-separated list whose first name is fine.
            EXPECT_NE(fehler.find(f.fehler), std::string::npos) << fehler;
        }
    }
    // On the command line, as the site box's start takes it.
    for (const char* option : {"--standort=", "--empfaenger="}) {
        BrokerEinstellungen e;
        std::vector<std::string> rest;
        std::string fehler;
        // A name that is too long is refused while the option is read, before broker_adresse() is
        // asked.
        EXPECT_FALSE(befehlszeile_anwenden({option + std::string(70000, 'S')}, nullptr, e, rest, fehler)) << option;
        EXPECT_NE(fehler.find("zu lang"), std::string::npos) << option;
        // Uses the same settings again: a refused option must not stand in the way of a good one
        // after it.
        EXPECT_TRUE(befehlszeile_anwenden({option + lang}, nullptr, e, rest, fehler)) << option;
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
    // Mixes both ways to give a value, as the next argument and after "=", with a switch that has
    // none and an option meant for another part of the program.
    ASSERT_TRUE(befehlszeile_anwenden({"--broker", "mqtts://neu:8884", "--standort=Haus 2", "--ohne-fenster",
                                       "--empfaenger", "rx", "--broker-ca", "/ca.pem", "--broker-user", "u", "--homeassistant"},
                                      "geheim", e, rest, fehler));
    // Nothing above set it, so the options did. For f below, with no options, it stays off.
    EXPECT_TRUE(e.an);
    EXPECT_EQ(e.url, "mqtts://neu:8884");
    EXPECT_EQ(e.standort, "Haus 2");
    EXPECT_EQ(e.empfaenger, "rx");
    EXPECT_EQ(e.ca_datei, "/ca.pem");
    EXPECT_EQ(e.benutzer, "u");
    // The password comes as an argument of its own, not among the options, and replaces the stored
    // one when it is not null.
    EXPECT_EQ(e.passwort, "geheim");
    EXPECT_TRUE(e.homeassistant);
    // An unknown option is no error; it is left in rest for the caller.
    EXPECT_EQ(rest, std::vector<std::string>{"--ohne-fenster"});

    // Without the variable the stored password stays; an option without its value is an error.
    BrokerEinstellungen f;
    f.passwort = "gespeichert";
    EXPECT_TRUE(befehlszeile_anwenden({}, nullptr, f, rest, fehler));
    EXPECT_EQ(f.passwort, "gespeichert");
    EXPECT_FALSE(f.an);
    EXPECT_FALSE(f.homeassistant);
    // Nothing follows the option, so there is no value to take, and the message has to name the
    // option.
    EXPECT_FALSE(befehlszeile_anwenden({"--standort"}, nullptr, f, rest, fehler));
    EXPECT_NE(fehler.find("--standort"), std::string::npos);
}

} // namespace
