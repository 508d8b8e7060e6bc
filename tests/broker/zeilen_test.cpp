// The participants' rows through Debian's broker, started by the test on a
// free loopback port, read back with mosquitto_sub: each receiver's apart, a
// row that goes removed, all of them again after the broker restarted, and at
// most one row a second per participant, the last one holding the final state.
#include "broker/veroeffentlicher.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "broker/teilnehmerzeilen.h"
#include "standort/worte.h"
#include "tests/broker/testbroker.h"
#include "tests/common/befehl.h"
#include "tests/common/test_files.h"

namespace {

using Uhr = std::chrono::steady_clock;

// The value of a number or literal field in a row, as written; empty without it.
std::string feld(const std::string& json, const std::string& name)
{
    const std::string k = "\"" + name + "\":";
    const size_t a = json.find(k);
    if (a == std::string::npos)
        return "";
    const size_t b = json.find_first_of(",}", a + k.size());
    return json.substr(a + k.size(), b - a - k.size());
}

TeilnehmerWerte werte(uint32_t adresse, uint64_t telegramme)
{
    TeilnehmerWerte w;
    w.name = "Zimmer " + std::to_string(adresse);
    w.adresse = adresse;
    w.gehoert = telegramme > 0;
    w.telegramme = telegramme;
    w.zustand_text = w.gehoert ? "OK" : "nicht geh\xc3\xb6rt";
    return w;
}

// A row holds what our own receiver heard of a participant (telegrams, time,
// signals) beside the model's judgement of it, which the followed receivers
// feed too.
TEST(TeilnehmerWerte, OurReceiversValuesBesideTheModelsJudgement)
{
    Standort s;
    s.empfaenger_benennen("Haus A");
    const auto telegramm = [](uint32_t adresse, uint8_t signal, uint8_t status, time_t zeit) {
        Telegramm t;
        t.adresse = adresse;
        t.rssi = signal;
        t.modus = 1;
        t.status = status;
        t.zeit = zeit;
        return t;
    };
    const time_t t0 = 1797378962;
    s.empfangen(telegramm(5, 50, 1, t0));
    s.empfangen(telegramm(5, 30, 1, t0 + 1));
    // Haus B hears 5 later, with a low battery, and 6, which we never heard.
    s.empfangen(telegramm(5, 90, 1 | STATUS_LOW_BATT, t0 + 2), "unbekannt", "Haus B");
    s.empfangen(telegramm(6, 80, 1, t0 + 3), "unbekannt", "Haus B");
    const struct {
        uint32_t adresse;
        uint64_t telegramme;
        int64_t zuletzt_ms;
        int signal, signal_min, signal_max;
        bool low_batt;
        // The site's: the newest at any receiver, the best receiver's latest.
        int64_t standort_zuletzt_ms;
        int signal_bestes;
    } faelle[] = {
        {5, 2, (t0 + 1) * 1000, 30, 30, 50, true, (t0 + 2) * 1000, 90},
        {6, 0, 0, -1, -1, -1, false, (t0 + 3) * 1000, 80},
    };
    for (const auto& f : faelle) {
        const size_t i = s.finden("unbekannt", f.adresse);
        ASSERT_NE(i, Standort::KEINER) << f.adresse;
        const TeilnehmerWerte w = teilnehmer_werte(s.stand(i));
        EXPECT_TRUE(w.gehoert) << f.adresse;
        EXPECT_EQ(w.telegramme, f.telegramme) << f.adresse;
        EXPECT_EQ(w.zuletzt_ms, f.zuletzt_ms) << f.adresse;
        EXPECT_EQ(w.erstes_ms, s.stand(i).erstes_ms) << f.adresse;
        EXPECT_EQ(std::vector<int>({w.signal, w.signal_min, w.signal_max}),
                  std::vector<int>({f.signal, f.signal_min, f.signal_max})) << f.adresse;
        EXPECT_EQ(w.low_batt, f.low_batt) << f.adresse;
        EXPECT_EQ(w.standort_zuletzt_ms, f.standort_zuletzt_ms) << f.adresse;
        EXPECT_EQ(w.signal_bestes, f.signal_bestes) << f.adresse;
        EXPECT_EQ(w.zustand_text, zustand_text(s.stand(i))) << f.adresse;
    }
}

class ZeilenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ordner_ = neuer_ordner("zev_zeilen_");
        broker_.starten(ordner_.string());
        ASSERT_TRUE(broker_.laeuft());
    }
    void TearDown() override
    {
        publisher_.clear();
        broker_.beenden();
        std::filesystem::remove_all(ordner_);
    }

    // A publisher of receiver `empfaenger` at site "Klinik".
    Veroeffentlicher& publisher(const std::string& empfaenger, bool homeassistant = false)
    {
        BrokerEinstellungen e;
        e.an = true;
        e.homeassistant = homeassistant;
        e.url = "mqtt://127.0.0.1:" + std::to_string(broker_.port());
        e.standort = "Klinik";
        e.empfaenger = empfaenger;
        std::string fehler;
        const std::optional<BrokerAdresse> a = broker_adresse(e, fehler);
        EXPECT_TRUE(a) << fehler;
        const std::filesystem::path ausgaenge = ordner_ / ("journal_" + empfaenger);
        std::filesystem::create_directories(ausgaenge);
        publisher_.push_back(std::make_unique<Veroeffentlicher>(e, *a, ausgaenge, [] { return Pfad(); }));
        return *publisher_.back();
    }

    // The retained rows below zev/Klinik/, by topic, as mosquitto_sub reads them.
    std::map<std::string, std::string> behalten(const std::string& filter = "zev/Klinik/+/teilnehmer/#")
    {
        std::map<std::string, std::string> zeilen;
        std::istringstream in(befehl_ausgabe("mosquitto_sub -h 127.0.0.1 -p " + std::to_string(broker_.port()) + " -t '" +
                                      filter + "' --retained-only -W 1 -F '%t\t%p' 2>/dev/null"));
        std::string zeile;
        while (std::getline(in, zeile)) {
            const size_t tab = zeile.find('\t');
            if (tab != std::string::npos)
                zeilen[zeile.substr(0, tab)] = zeile.substr(tab + 1);
        }
        return zeilen;
    }

    // Waits until the retained rows pass `pruefung`; gives the last ones read.
    template <class Pruefung>
    std::map<std::string, std::string> warte_auf(Pruefung pruefung,
                                                 const std::string& filter = "zev/Klinik/+/teilnehmer/#")
    {
        std::map<std::string, std::string> z;
        for (const auto ende = Uhr::now() + std::chrono::seconds(60); Uhr::now() < ende;) {
            z = behalten(filter);
            if (pruefung(z))
                break;
        }
        return z;
    }

    // What mosquitto_sub, subscribed to `filter` from now on, has received:
    // "topic\tpayload" a message; the first ones are the retained rows it found.
    class Mitschrift {
    public:
        Mitschrift(int port, const std::filesystem::path& datei, const std::string& filter) : datei_(datei)
        {
            pid_ = pid_t(std::stol(befehl_ausgabe("mosquitto_sub -h 127.0.0.1 -p " + std::to_string(port) + " -q 1 -t '" +
                                           filter + "' -F '%t\t%p' > '" + datei.string() + "' 2>/dev/null & echo $!")));
        }
        ~Mitschrift() { kill(pid_, SIGTERM); }
        std::vector<std::string> zeilen() const
        {
            std::vector<std::string> z;
            std::ifstream in(datei_);
            for (std::string l; std::getline(in, l);)
                z.push_back(l);
            return z;
        }
        // Waits with a generous bound until `pruefung` passes on what came.
        template <class Pruefung>
        bool warte_auf(Pruefung pruefung) const
        {
            for (const auto ende = Uhr::now() + std::chrono::seconds(60); Uhr::now() < ende;) {
                if (pruefung(zeilen()))
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return pruefung(zeilen());
        }

    private:
        std::filesystem::path datei_;
        pid_t pid_;
    };
    std::unique_ptr<Mitschrift> mitschreiben(const std::string& filter)
    {
        return std::make_unique<Mitschrift>(broker_.port(), ordner_ / ("sub" + std::to_string(++mitschriften_) + ".txt"),
                                            filter);
    }

    std::filesystem::path ordner_;
    int mitschriften_ = 0;
    Testbroker broker_;
    std::vector<std::unique_ptr<Veroeffentlicher>> publisher_;
};

// Each receiver's view of a participant at a topic of its own, named in the row.
TEST_F(ZeilenTest, EachReceiversRowsApart)
{
    const struct {
        const char* empfaenger;
        uint64_t telegramme;
    } faelle[] = {{"Haus A", 116}, {"Haus B", 4}, {"a/b", 0}};
    for (const auto& f : faelle)
        publisher(f.empfaenger).teilnehmer(werte(67305985, f.telegramme));
    const auto z = warte_auf([](const auto& z) { return z.size() == 3; });
    ASSERT_EQ(z.size(), 3u);
    for (const auto& f : faelle) {
        const std::string thema = "zev/Klinik/" + thema_teil(f.empfaenger) + "/teilnehmer/67305985";
        ASSERT_EQ(z.count(thema), 1u) << thema;
        EXPECT_EQ(feld(z.at(thema), "telegramme"), std::to_string(f.telegramme)) << thema;
        EXPECT_NE(z.at(thema).find("\"empfaenger\":\"" + std::string(f.empfaenger) + "\""), std::string::npos);
        EXPECT_EQ(feld(z.at(thema), "gehoert"), f.telegramme ? "true" : "false");
    }
}

// A row that goes is removed; the others stay, and one that comes back is there again.
TEST_F(ZeilenTest, ARowThatGoesIsRemoved)
{
    Veroeffentlicher& p = publisher("Haus A");
    for (uint32_t a : {1u, 2u, 3u})
        p.teilnehmer(werte(a, a));
    warte_auf([](const auto& z) { return z.size() == 3; });
    p.teilnehmer_entfernen(2);
    // Never known: nothing to remove, nothing published.
    p.teilnehmer_entfernen(99);
    auto z = warte_auf([](const auto& z) { return z.size() == 2; });
    EXPECT_EQ(z.count("zev/Klinik/Haus A/teilnehmer/1"), 1u);
    EXPECT_EQ(z.count("zev/Klinik/Haus A/teilnehmer/2"), 0u);
    EXPECT_EQ(z.count("zev/Klinik/Haus A/teilnehmer/3"), 1u);
    p.teilnehmer(werte(2, 7));
    z = warte_auf([](const auto& z) { return z.size() == 3; });
    ASSERT_EQ(z.count("zev/Klinik/Haus A/teilnehmer/2"), 1u);
    EXPECT_EQ(feld(z.at("zev/Klinik/Haus A/teilnehmer/2"), "telegramme"), "7");
}

// A broker that lost everything gets every row again when the publisher is
// back, those changed meanwhile as they are now, and those removed meanwhile not at all.
TEST_F(ZeilenTest, EveryRowAgainAfterTheBrokerRestarted)
{
    Veroeffentlicher& p = publisher("Haus A");
    for (uint32_t a : {1u, 2u, 3u})
        p.teilnehmer(werte(a, a == 3 ? 0 : 1));
    warte_auf([](const auto& z) { return z.size() == 3; });
    broker_.beenden();
    p.teilnehmer(werte(1, 5));
    p.teilnehmer(werte(1, 6));
    p.teilnehmer_entfernen(2);
    broker_.starten(ordner_.string());
    ASSERT_TRUE(broker_.laeuft());
    const auto z = warte_auf([](const auto& z) { return z.size() == 2; });
    ASSERT_EQ(z.size(), 2u);
    EXPECT_EQ(feld(z.at("zev/Klinik/Haus A/teilnehmer/1"), "telegramme"), "6");
    // Not heard, and in the snapshot all the same.
    EXPECT_EQ(feld(z.at("zev/Klinik/Haus A/teilnehmer/3"), "gehoert"), "false");
}

// A reset: every row goes again, a participant's that went is removed.
TEST_F(ZeilenTest, AResetSendsEveryRowAgainAndRemovesTheGone)
{
    Veroeffentlicher& p = publisher("Haus A");
    for (uint32_t a : {1u, 2u, 3u})
        p.teilnehmer(werte(a, 5));
    warte_auf([](const auto& z) { return z.size() == 3; });
    const auto sub = mitschreiben("zev/Klinik/Haus A/teilnehmer/#");
    ASSERT_TRUE(sub->warte_auf([](const auto& z) { return z.size() == 3; }));
    p.teilnehmer_alle({werte(1, 0), werte(2, 0)});
    const std::string t = "zev/Klinik/Haus A/teilnehmer/";
    ASSERT_TRUE(sub->warte_auf([](const auto& z) { return z.size() == 6; }));
    std::map<std::string, std::string> danach;
    for (const std::string& l : sub->zeilen()) {
        const size_t tab = l.find('\t');
        danach[l.substr(0, tab)] = l.substr(tab + 1);
    }
    EXPECT_EQ(feld(danach[t + "1"], "telegramme"), "0");
    EXPECT_EQ(feld(danach[t + "2"], "gehoert"), "false");
    EXPECT_EQ(danach[t + "3"], "");
    const auto z = warte_auf([](const auto& z) { return z.size() == 2; });
    EXPECT_EQ(z.count(t + "3"), 0u);
}

// A burst of changes of one participant: at most one row a second reaches
// the broker, and the last one holds the final state.
TEST_F(ZeilenTest, AtMostOneRowASecondTheLastOneFinal)
{
    Veroeffentlicher& p = publisher("Haus A");
    p.teilnehmer(werte(1, 1));
    warte_auf([](const auto& z) { return z.size() == 1; });
    const auto sub = mitschreiben("zev/Klinik/Haus A/teilnehmer/1");
    // Subscribed once the retained row came.
    ASSERT_TRUE(sub->warte_auf([](const auto& z) { return z.size() == 1; }));
    const auto anfang = Uhr::now();
    constexpr uint64_t LETZTE = 300;
    for (uint64_t n = 2; n <= LETZTE; ++n) {
        p.teilnehmer(werte(1, n));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto fertig = [&](const std::vector<std::string>& z) {
        return !z.empty() && feld(z.back(), "telegramme") == std::to_string(LETZTE);
    };
    const bool ok = sub->warte_auf(fertig);
    const double sekunden = std::chrono::duration<double>(Uhr::now() - anfang).count();
    const std::vector<std::string> z = sub->zeilen();
    ASSERT_TRUE(ok) << (z.empty() ? "" : z.back());
    // The retained one, then one at the start of the burst and one a second at most.
    EXPECT_LE(z.size() - 1, size_t(sekunden) + 2) << sekunden << " s";
    EXPECT_GE(z.size() - 1, 2u);
    // The counts only grow: no row older than one before it.
    for (size_t i = 1; i < z.size(); ++i)
        EXPECT_LT(std::stoull(feld(z[i - 1], "telegramme")), std::stoull(feld(z[i], "telegramme")));
}

} // namespace

// With Home Assistant on: our receiver and each directory participant as a
// retained device, sent again when Home Assistant says it is online and when
// a name changes, removed for a participant that leaves; the status topic
// says online alone meanwhile.
TEST_F(ZeilenTest, HomeAssistantDiscoveryRetainedResentAndRemoved)
{
    const std::string geraete = "homeassistant/device/+/config";
    const auto mitschrift = mitschreiben(geraete);
    const auto status = mitschreiben("zev/Klinik/+/status");
    Veroeffentlicher& p = publisher("Haus A", true);
    const auto teilnehmer = [](uint32_t adresse, bool verzeichnis, const std::string& name) {
        TeilnehmerWerte w = werte(adresse, 1);
        w.verzeichnis = verzeichnis;
        w.name = name;
        return w;
    };
    p.teilnehmer(teilnehmer(1, true, "Zimmer 1"));
    p.teilnehmer(teilnehmer(2, true, "B\xc3\xbcro"));
    // An unknown sender is no device.
    p.teilnehmer(teilnehmer(3, false, "unbekannt"));
    const std::string vorne = "homeassistant/device/zev__Klinik__Haus_20A";
    const std::string rx = vorne + "/config", t1 = vorne + "__1/config", t2 = vorne + "__2/config",
                      t3 = vorne + "__3/config";
    auto z = warte_auf([&](const auto& z) { return z.size() == 3; }, geraete);
    ASSERT_EQ(z.size(), 3u);
    EXPECT_EQ(z.count(t3), 0u);
    EXPECT_NE(z[t1].find("\"name\":\"Zimmer 1\""), std::string::npos) << z[t1];
    EXPECT_NE(z[t2].find("\"name\":\"B\xc3\xbcro\""), std::string::npos) << z[t2];
    EXPECT_NE(z[t2].find("\"state_topic\":\"zev/Klinik/Haus A/teilnehmer/2\""), std::string::npos) << z[t2];
    EXPECT_NE(z[rx].find("\"identifiers\":[\"zev__Klinik__Haus_20A\"]"), std::string::npos) << z[rx];
    // Each sent once so far, though the rows may go again.
    const auto wie_oft = [](const std::vector<std::string>& zeilen, const std::string& thema, bool leer = false) {
        size_t n = 0;
        for (const std::string& l : zeilen)
            n += l.rfind(thema + "\t", 0) == 0 && (l.size() == thema.size() + 1) == leer;
        return n;
    };
    ASSERT_TRUE(mitschrift->warte_auf([&](const auto& l) { return wie_oft(l, t2) == 1; }));

    befehl_ausgabe("mosquitto_pub -h 127.0.0.1 -p " + std::to_string(broker_.port()) + " -t homeassistant/status -m online");
    EXPECT_TRUE(mitschrift->warte_auf([&](const auto& l) {
        return wie_oft(l, rx) == 2 && wie_oft(l, t1) == 2 && wie_oft(l, t2) == 2;
    })) << ::testing::PrintToString(mitschrift->zeilen());
    // Something else from Home Assistant is no reason.
    befehl_ausgabe("mosquitto_pub -h 127.0.0.1 -p " + std::to_string(broker_.port()) + " -t homeassistant/status -m offline");

    p.teilnehmer(teilnehmer(1, true, "Zimmer 1a"));
    p.teilnehmer_entfernen(2);
    z = warte_auf([&](const auto& z) { return z.size() == 2 && z.count(t1) && z.at(t1).find("Zimmer 1a") != std::string::npos; },
                  geraete);
    EXPECT_EQ(z.count(t2), 0u) << ::testing::PrintToString(z);
    EXPECT_TRUE(mitschrift->warte_auf([&](const auto& l) { return wie_oft(l, t2, true) == 1; }));
    EXPECT_EQ(wie_oft(mitschrift->zeilen(), rx), 2u) << ::testing::PrintToString(mitschrift->zeilen());
    for (const std::string& l : status->zeilen())
        EXPECT_EQ(l, "zev/Klinik/Haus A/status\tonline");
}
