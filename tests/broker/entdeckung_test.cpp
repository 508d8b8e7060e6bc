// Home Assistant's discovery messages against its documented rules
// (ha_regeln.py, Python's json and Jinja2 reading what we wrote): topics and
// ids, the keys a device needs, unique ids unique over sites, receivers and
// participants, the device classes, and what each entity's template makes of
// the rows it reads.
#include "broker/entdeckung.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "broker/nachricht.h"
#include "broker/protokoll.h"
#include "tests/common/befehl.h"
#include "tests/common/test_files.h"

namespace {

BrokerEinstellungen einst(const std::string& standort, const std::string& empfaenger)
{
    BrokerEinstellungen e;
    e.standort = standort;
    e.empfaenger = empfaenger;
    return e;
}

TEST(HaKennung, OnlyAllowedCharactersAndNoTwoNamesAlike)
{
    const std::string namen[] = {"Haus A", "Haus_A", "Haus-A", "HausA", "Haus_20A", "M\xc3\xbcller", "a/b", "+#", "", "_"};
    std::set<std::string> ids;
    for (const std::string& n : namen) {
        const std::string id = ha_kennung(n);
        EXPECT_EQ(id.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-"),
                  std::string::npos) << n;
        EXPECT_TRUE(ids.insert(id).second) << n << " gives " << id << " as another name does";
        EXPECT_EQ(id.find("__"), std::string::npos) << n;
    }
    // A level of a name cannot end the id early or add one of its own.
    EXPECT_EQ(ha_thema(ha_teilnehmer_id(einst("a/b", "c-d"), 7)), "homeassistant/device/zev__a_5fb__c-d__7/config");
    EXPECT_EQ(ha_teilnehmer_id(einst("a__b", "_"), 7), "zev__a_5f_5fb___5f__7");
}

// What the templates of participant `adresse` rendered, by component.
std::map<std::string, std::string> gerendert(const std::string& ausgabe, const std::string& id)
{
    std::map<std::string, std::string> out;
    std::istringstream in(ausgabe);
    const std::string vorne = ha_thema(id) + "/";
    for (std::string z; std::getline(in, z);)
        if (z.compare(0, vorne.size(), vorne) == 0 && z.find(" = ") != std::string::npos) {
            const size_t gleich = z.find(" = ");
            out[z.substr(vorne.size(), gleich - vorne.size())] = z.substr(gleich + 3);
        }
    return out;
}

TEST(HaEntdeckung, PayloadsKeepHomeAssistantsRules)
{
    const char* tz = std::getenv("TZ");
    const std::string alt = tz ? tz : "";
    const bool hatte = tz != nullptr;
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    // Two sites, receivers whose names differ only where ids would clash
    // if characters were merely replaced.
    const BrokerEinstellungen empfaenger[] = {einst("Klinik", "Haus A"), einst("Klinik", "Haus_A"),
                                              einst("Klinik/Nord", "Haus A"), einst("Schule", "rx")};
    const int64_t t0 = int64_t(1797378962) * 1000 + 125;
    struct Fall {
        TeilnehmerWerte w;
        std::map<std::string, std::string> erwartet;
    };
    std::vector<Fall> faelle(4);
    faelle[0].w.name = "Zimmer 101";
    faelle[0].w.adresse = 101;
    faelle[0].w.gehoert = true;
    faelle[0].w.zuletzt_ms = t0;
    faelle[0].w.signal = 200;
    faelle[0].w.standort_zuletzt_ms = t0;
    faelle[0].w.signal_bestes = 200;
    faelle[0].erwartet = {{"erreichbar", "ON"}, {"batterie", "OFF"}, {"pilotton", "OFF"},
                          {"signal", "200"}, {"zuletzt", "2026-12-16T00:56:02.125+01:00"}};
    faelle[1].w.name = "B\xc3\xbc\"ro \\ 2";
    faelle[1].w.adresse = 4294967295u;
    faelle[1].w.gehoert = true;
    faelle[1].w.ueberfaellig = faelle[1].w.low_batt = faelle[1].w.pilotton_ausfall = true;
    faelle[1].w.zuletzt_ms = t0 - 3600000;
    faelle[1].w.signal = 0;
    // Another receiver heard it later and better: Home Assistant shows the site's view.
    faelle[1].w.standort_zuletzt_ms = t0 - 60000;
    faelle[1].w.signal_bestes = 90;
    faelle[1].erwartet = {{"erreichbar", "OFF"}, {"batterie", "ON"}, {"pilotton", "ON"},
                          {"signal", "90"}, {"zuletzt", "2026-12-16T00:55:02.125+01:00"}};
    // Never heard: no time, no signal.
    faelle[2].w.name = "Flur";
    faelle[2].w.adresse = 7;
    faelle[2].erwartet = {{"erreichbar", "OFF"}, {"signal", "None"}, {"zuletzt", "None"}};
    faelle[3].w.name = "{{ 1 }}";
    faelle[3].w.adresse = 8;
    faelle[3].w.gehoert = true;
    faelle[3].erwartet = {{"erreichbar", "ON"}};

    const std::filesystem::path ordner = neuer_ordner("zev_ha_");
    const std::filesystem::path datei = ordner / "nachrichten";
    {
        std::ofstream out(datei, std::ios::binary);
        for (const BrokerEinstellungen& e : empfaenger) {
            out << ha_thema(ha_empfaenger_id(e)) << '\t' << ha_empfaenger_config(e) << '\n';
            for (const Fall& f : faelle) {
                out << ha_thema(ha_teilnehmer_id(e, f.w.adresse)) << '\t'
                    << ha_teilnehmer_config(e, f.w.adresse, f.w.name) << '\n';
                out << teilnehmer_thema(e, f.w.adresse) << '\t' << teilnehmer_json(f.w, thema_teil(e.empfaenger))
                    << '\n';
            }
            // A call of participant 101 and an alive message of 7: one event, of 101's.
            Telegramm t;
            t.adresse = 101;
            t.modus = 1;
            t.status = 1;
            t.zeit = time_t(t0 / 1000);
            out << thema(e, protokoll::TELEGRAMM) << '\t' << telegramm_json(t, 1, "lauf", e.empfaenger) << '\n';
        }
    }
    int rc = -1;
    const std::string ausgabe =
        befehl_ausgabe("/usr/bin/python3 " ZEV_QUELLEN "/tests/broker/ha_regeln.py '" + datei.string() + "' 2>&1", &rc);
    std::filesystem::remove_all(ordner);
    if (hatte)
        setenv("TZ", alt.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    ASSERT_EQ(rc, 0) << ausgabe;
    for (const BrokerEinstellungen& e : empfaenger) {
        EXPECT_NE(ausgabe.find(ha_thema(ha_empfaenger_id(e)) + "/verbunden platform binary_sensor"), std::string::npos)
            << ausgabe;
        for (const Fall& f : faelle) {
            const auto r = gerendert(ausgabe, ha_teilnehmer_id(e, f.w.adresse));
            // The call is 101's event alone, though every event reads every telegram.
            EXPECT_EQ(r.count("ruf") ? r.at("ruf").rfind("{\"event_type\":\"ruf\",\"rufart\":1,", 0) : 1u,
                      f.w.adresse == 101 ? 0u : 1u) << f.w.adresse;
            for (const auto& [k, v] : f.erwartet) {
                const auto i = r.find(k);
                EXPECT_TRUE(i != r.end() && i->second == v)
                    << e.empfaenger << " " << f.w.adresse << " " << k << ": " << (i == r.end() ? "-" : i->second);
            }
        }
    }
    // The participant's name is its device's, as written.
    const std::string c = ha_teilnehmer_config(empfaenger[0], 4294967295u, faelle[1].w.name);
    EXPECT_NE(c.find("\"name\":\"B\xc3\xbc\\\"ro \\\\ 2\""), std::string::npos) << c;
    EXPECT_NE(c.find("\"via_device\":\"zev__Klinik__Haus_20A\""), std::string::npos) << c;
}

} // namespace
