// The window's participants at Debian's broker, started by the test, read
// back with mosquitto_sub: every one known, heard or not, once connected; an
// overdue alive message without a telegram; a reset that sends every row
// again and removes the unknown sender's; all rows again after the broker
// lost them.
#include "tests/gui/gui_test.h"

#include <cstdio>
#include <map>
#include <sstream>

#include "broker/broker_einstellungen.h"
#include "overview/uebersicht.h"
#include "tests/broker/testbroker.h"

#include "tests/common/befehl.h"

namespace {

const std::string THEMA = "zev/Klinik/Haus A/teilnehmer/";
// The addresses of the directory's records, and of a sender it lacks.
const std::string MUELLER = "123456", ZENTRALE = "67305985", BAD = "131328", FREMD = "197121";

class TeilnehmerzeilenTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        schreiben("konfig.vlk", "Eintrag: Zimmer M\xfcller\t064 226 001 000 001\r\n"
                                "Eintrag: Zentrale\t001 002 003 004 127\r\n"
                                "Eintrag: Bad\t000 001 002 000 001\r\n");
        broker_.starten(dir_);
        ASSERT_TRUE(broker_.laeuft());
        BrokerEinstellungen& e = broker_einstellungen();
        e = BrokerEinstellungen{};
        e.an = true;
        e.url = "mqtt://127.0.0.1:" + std::to_string(broker_.port());
        e.standort = "Klinik";
        e.empfaenger = "Haus A";
        hidsim::plug();
        starten();
    }
    void TearDown() override
    {
        GuiTest::TearDown();
        broker_einstellungen() = BrokerEinstellungen{};
        broker_.beenden();
    }

    // The retained rows, by address, as mosquitto_sub reads them.
    std::map<std::string, std::string> behalten()
    {
        std::map<std::string, std::string> zeilen;
        const std::string befehl = "mosquitto_sub -h 127.0.0.1 -p " + std::to_string(broker_.port()) + " -t '" + THEMA +
                                   "#' --retained-only -W 1 -F '%t\t%p' 2>/dev/null";
        std::istringstream in(befehl_ausgabe(befehl));
        for (std::string l; std::getline(in, l);) {
            const size_t tab = l.find('\t');
            if (tab != std::string::npos && l.compare(0, THEMA.size(), THEMA) == 0)
                zeilen[l.substr(THEMA.size(), tab - THEMA.size())] = l.substr(tab + 1);
        }
        return zeilen;
    }

    // Whether the retained rows come to hold `soll`: per address, the
    // fragments its row must contain ("-" alone: no row at all).
    bool kommt(const std::map<std::string, std::vector<std::string>>& soll, int ms = 60000)
    {
        const auto passt = [&] {
            letzte_ = behalten();
            for (const auto& [adresse, teile] : soll) {
                const auto z = letzte_.find(adresse);
                if (teile == std::vector<std::string>{"-"}) {
                    if (z != letzte_.end())
                        return false;
                    continue;
                }
                if (z == letzte_.end())
                    return false;
                for (const std::string& t : teile)
                    if (z->second.find(t) == std::string::npos)
                        return false;
            }
            return true;
        };
        const bool ok = warte_bis(passt, ms);
        for (const auto& [a, z] : letzte_)
            if (!ok)
                ADD_FAILURE() << a << ": " << z;
        return ok;
    }

    Testbroker broker_;
    std::map<std::string, std::string> letzte_;
};

const std::string NICHT = "\"gehoert\":false", GEHOERT = "\"gehoert\":true";

TEST_F(TeilnehmerzeilenTest, EveryParticipantKnownThenAResetAndTheBrokerLosingAll)
{
    // Every record, none heard yet.
    ASSERT_TRUE(kommt({{MUELLER, {NICHT, "\"name\":\"Zimmer M\xc3\xbcller\"", "\"zustand\":[\"nicht_gehoert\"]",
                                  "\"empfaenger\":\"Haus A\""}},
                       {ZENTRALE, {NICHT}},
                       {BAD, {NICHT}}}));
    senden("RX;050;001;064;226;001;000;001");
    senden("RX;070;001;001;002;003;000;001");
    senden("RX;070;001;001;002;003;000;001");
    ASSERT_TRUE(kommt({{MUELLER, {GEHOERT, "\"telegramme\":1,", "\"zustand\":[\"ok\"]", "\"signal\":50,"}},
                       {FREMD, {GEHOERT, "\"telegramme\":2,", "\"name\":\"unbekannt\""}},
                       {BAD, {NICHT}}}));
    // A reset: every row again, not heard; the unknown sender's goes.
    frame_->uebersicht().zuruecksetzen();
    ASSERT_TRUE(kommt({{MUELLER, {NICHT, "\"telegramme\":0,"}}, {ZENTRALE, {NICHT}}, {BAD, {NICHT}}, {FREMD, {"-"}}}));
    // The broker loses everything: the rows come again.
    senden("RX;060;001;064;226;001;000;001");
    ASSERT_TRUE(kommt({{MUELLER, {GEHOERT, "\"signal\":60,"}}}));
    broker_.beenden();
    broker_.starten(dir_);
    ASSERT_TRUE(broker_.laeuft());
    EXPECT_TRUE(kommt({{MUELLER, {GEHOERT, "\"signal\":60,"}}, {ZENTRALE, {NICHT}}, {BAD, {NICHT}}, {FREMD, {"-"}}}));
}

TEST_F(TeilnehmerzeilenTest, OverdueWithoutATelegramAndOverAgainWithTheNext)
{
    // Two alive messages two seconds apart: a period of two or three seconds,
    // overdue within five; the overview window stays closed.
    senden("RX;090;160;064;226;001;000;001");
    laufen_lassen(2000);
    senden("RX;090;160;064;226;001;000;001");
    ASSERT_TRUE(kommt({{MUELLER, {"\"telegramme\":2,", "\"ueberfaellig\":true", "\"zustand\":[\"ueberfaellig\"]",
                                  "\"zustand_text\":\"Lebendmeldung \xc3\xbc" "berf\xc3\xa4llig\""}}}));
    EXPECT_EQ(letzte_[MUELLER].find("\"periode_s\":null"), std::string::npos) << letzte_[MUELLER];
    senden("RX;090;160;064;226;001;000;001");
    EXPECT_TRUE(kommt({{MUELLER, {"\"telegramme\":3,", "\"ueberfaellig\":false", "\"zustand\":[\"ok\"]"}}}));
}

} // namespace
