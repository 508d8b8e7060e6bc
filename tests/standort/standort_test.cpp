// The site model on its own, with the clock given: every value a telegram or
// a check leaves, and what each call says it changed.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "standort/standort.h"
#include "standort/worte.h"
#include "tests/overview/telegramm_fall.h"

namespace {

constexpr uint8_t TL = TASTER_LEBENDMELDUNG, ACK = ACK_LEBENDMELDUNG;

Zeit_ms um(const char* zeit)
{
    return zeit_ms(telegramm(zeit, "", 0, 0, 0, 0));
}

// The names of the participants a call changed; "*" for all of them.
std::set<std::string> namen(const Standort& s, const Aenderungen& a)
{
    std::set<std::string> n;
    if (a.alle)
        n.insert("*");
    else
        for (uint32_t i : a.teilnehmer)
            n.insert(s.stand(i).name);
    return n;
}

std::set<Zustand> zustand_von(const Teilnehmerstand& z)
{
    const std::vector<Zustand> v = zustaende(z);
    return {v.begin(), v.end()};
}

const Teilnehmerstand& von(const Standort& s, const std::string& name, uint32_t adresse)
{
    const size_t i = s.finden(name, adresse);
    EXPECT_NE(i, Standort::KEINER) << name;
    return s.stand(i);
}

} // namespace

TEST(Standort, StatesHintsAndPeriodsStepByStep)
{
    // Each step a telegram of our receiver, or a check (no name) at its time;
    // then "Taster"'s states and the participants the step changed.
    struct Schritt {
        const char* zeit;
        const char* name;
        uint32_t adresse;
        uint8_t status, modus, rssi;
        std::set<Zustand> zustand;
        std::set<std::string> geaendert;
    };
    using Z = Zustand;
    struct Gang {
        const char* fall;
        std::vector<Schritt> schritte;
        // At the end: Taster's hints and its period.
        Ereignis low_batt, batteriewechsel, pilotton, ueberfaellig;
        int64_t periode_s;
        Periodenquelle quelle;
    };
    const Gang gaenge[] = {
        {"a battery change",
         {{"2026/12/15 10:40:00", "Taster", 100, 0x81, 1, 90, {Z::LOW_BATT}, {"Taster"}},
          {"2026/12/15 10:41:30", "Taster", 100, 0x81, 4, 90, {Z::LOW_BATT}, {"Taster"}},
          // The power-on the lookup leaves unnamed still is Taster's.
          {"2026/12/15 10:42:05", "unbekannt", 100, 0, TL, 90, {}, {"Taster"}},
          {"2026/12/15 10:43:00", "Taster", 100, 1, 1, 90, {}, {"Taster"}}},
         {2, um("2026/12/15 10:41:30")}, {1, um("2026/12/15 10:42:05")}, {}, {}, 0, Periodenquelle::KEINE},
        {"both flags, weak",
         {{"2026/12/15 10:40:00", "Taster", 100, 0x11, 1, 90, {Z::PILOTTON}, {"Taster"}},
          {"2026/12/15 10:41:00", "Taster", 100, 0x91, 1, 39, {Z::LOW_BATT, Z::PILOTTON, Z::SCHWACH}, {"Taster"}}},
         {1, um("2026/12/15 10:41:00")}, {}, {2, um("2026/12/15 10:41:00")}, {}, 0, Periodenquelle::KEINE},
        // Granted 10 minutes: overdue after 15 without an alive message, and
        // over with the next one; the checks say when, without a telegram.
        {"a granted period",
         {{"2026/12/15 10:00:00", "Taster", 100, 1, TL, 90, {}, {"Taster"}},
          {"2026/12/15 10:00:02", "Zentrale", 900, 2, ACK, 90, {}, {"Taster", "Zentrale"}},
          {"2026/12/15 10:15:00", nullptr, 0, 0, 0, 0, {}, {}},
          {"2026/12/15 10:15:01", nullptr, 0, 0, 0, 0, {Z::UEBERFAELLIG}, {"Taster"}},
          {"2026/12/15 10:15:02", nullptr, 0, 0, 0, 0, {Z::UEBERFAELLIG}, {}},
          {"2026/12/15 10:15:03", "Taster", 100, 1, 1, 90, {Z::UEBERFAELLIG}, {"Taster"}},  // a call is none
          {"2026/12/15 10:16:00", "Taster", 100, 1, TL, 90, {}, {"Taster"}},
          {"2026/12/15 10:31:00", nullptr, 0, 0, 0, 0, {}, {}},
          {"2026/12/15 10:31:01", nullptr, 0, 0, 0, 0, {Z::UEBERFAELLIG}, {"Taster"}}},
         {}, {}, {}, {2, um("2026/12/15 10:31:00")}, 600, Periodenquelle::GEWAEHRT},
        {"an answer later than 2 s grants nothing",
         {{"2026/12/15 10:00:00", "Taster", 100, 1, TL, 90, {}, {"Taster"}},
          {"2026/12/15 10:00:03", "Zentrale", 900, 2, ACK, 90, {}, {"Zentrale"}},
          {"2026/12/16 10:00:00", nullptr, 0, 0, 0, 0, {}, {}}},
         {}, {}, {}, {}, 0, Periodenquelle::KEINE},
        {"a learned period, and a granted one before it",
         {{"2026/12/15 10:00:00", "Taster", 100, 1, TL, 90, {}, {"Taster"}},
          {"2026/12/15 10:05:00", "Taster", 100, 1, TL, 90, {}, {"Taster"}},
          {"2026/12/15 10:06:00", "Taster", 100, 1, TL, 90, {}, {"Taster"}},
          {"2026/12/15 10:07:30", nullptr, 0, 0, 0, 0, {}, {}},
          {"2026/12/15 10:07:31", nullptr, 0, 0, 0, 0, {Z::UEBERFAELLIG}, {"Taster"}},
          {"2026/12/15 10:08:00", "Taster", 100, 1, TL, 90, {}, {"Taster"}},
          {"2026/12/15 10:08:01", "Zentrale", 900, 4, ACK, 90, {}, {"Taster", "Zentrale"}},
          {"2026/12/15 10:20:00", nullptr, 0, 0, 0, 0, {}, {}}},
         {}, {}, {}, {1, um("2026/12/15 10:07:30")}, 1200, Periodenquelle::GEWAEHRT},
    };
    for (const Gang& g : gaenge) {
        SCOPED_TRACE(g.fall);
        Standort s;
        s.verzeichnis_uebernehmen({{"Taster", 100}, {"Zentrale", 900}});
        for (const Schritt& st : g.schritte) {
            SCOPED_TRACE(st.zeit);
            const Aenderungen& a = st.name ? s.empfangen(telegramm(st.zeit, st.name, st.adresse, st.status, st.modus,
                                                                   st.rssi))
                                           : s.pruefen(um(st.zeit));
            EXPECT_EQ(namen(s, a), st.geaendert);
            EXPECT_EQ(zustand_von(von(s, "Taster", 100)), st.zustand);
        }
        const Teilnehmerstand& z = von(s, "Taster", 100);
        for (const auto& [ist, soll] : {std::pair{z.low_batt_hinweis, g.low_batt},
                                        {z.batteriewechsel, g.batteriewechsel},
                                        {z.pilotton_hinweis, g.pilotton},
                                        {z.ueberfaellig_hinweis, g.ueberfaellig}}) {
            EXPECT_EQ(ist.anzahl, soll.anzahl);
            EXPECT_EQ(ist.zuletzt_ms, soll.zuletzt_ms);
        }
        EXPECT_EQ(z.periode_s(), g.periode_s);
        EXPECT_EQ(z.periodenquelle(), g.quelle);
    }
}

TEST(Standort, ValuesOfATelegram)
{
    Standort s;
    s.verzeichnis_uebernehmen({{"Taster", 100}});
    EXPECT_FALSE(s.stand(0).gehoert());
    EXPECT_EQ(zustand_text(s.stand(0)), WORT_NICHT_GEHOERT);
    Telegramm t = telegramm("2026/12/15 10:00:00", "Taster", 100, 0x81, TL, 70);
    t.ms = 250;
    s.empfangen(t);
    Telegramm spaeter = telegramm("2026/12/15 10:00:09", "Taster", 100, 1, 4, 30);
    s.empfangen(spaeter);
    const Teilnehmerstand& z = s.stand(0);
    EXPECT_EQ(z.telegramme, 2u);
    EXPECT_EQ(z.erstes_ms, zeit_ms(t));
    EXPECT_EQ(z.erstes_ms % 1000, 250);
    EXPECT_EQ(z.zuletzt_ms, zeit_ms(spaeter));
    EXPECT_EQ(z.lebend_ms, zeit_ms(t));
    EXPECT_EQ(z.eigene_lebend_ms, zeit_ms(t));
    EXPECT_EQ((std::vector<int>{z.signal, z.signal_min, z.signal_max}), (std::vector<int>{30, 30, 70}));
    EXPECT_EQ(z.modus, 4);
    EXPECT_EQ(z.status, 1);
    EXPECT_FALSE(z.low_batt);
    EXPECT_EQ(z.low_batt_hinweis.anzahl, 1u);
    EXPECT_TRUE(z.schwach);
    EXPECT_EQ(s.erstes_ms(), zeit_ms(t));
    EXPECT_EQ(s.letztes_ms(), zeit_ms(spaeter));
    ASSERT_EQ(z.empfang.size(), 1u);
    EXPECT_EQ(z.empfang[0].telegramme, 2u);
    EXPECT_EQ(z.bester(), 0u);
    // One table of words for every view.
    EXPECT_EQ(zustand_text(z), "schwaches Signal");
    // Both flags: one participant to look at, as the site box counts it.
    s.empfangen(telegramm("2026/12/15 10:00:10", "Taster", 100, 0x91, 1, 90));
    const Standortzahlen n = s.zahlen();
    EXPECT_EQ((std::vector<size_t>{n.verzeichnis, n.gehoert, n.low_batt, n.pilotton, n.markiert, n.schwach}),
              (std::vector<size_t>{1, 1, 1, 1, 1, 0}));
    EXPECT_STREQ(ZUSTANDSWORTE[int(Zustand::SCHWACH)].code, "schwach");
}

TEST(Standort, FollowedReceiversAreKeptApartAndLateOnesChangeNoLatestValue)
{
    Standort s;
    s.verzeichnis_uebernehmen({{"Taster", 100}});
    const auto gefolgt = [&s](const char* zeit, const char* empfaenger, uint8_t modus, uint8_t rssi) {
        return namen(s, s.empfangen(telegramm(zeit, "unbekannt", 100, 1, modus, rssi), "Taster", empfaenger));
    };
    s.empfangen(telegramm("2026/12/15 10:00:05", "Taster", 100, 1, 1, 50));
    EXPECT_EQ(gefolgt("2026/12/15 10:00:07", "Haus B", TL, 80), (std::set<std::string>{"Taster"}));
    // Late, after an outage: counted for its receiver, but no latest value moves back.
    EXPECT_EQ(gefolgt("2026/12/15 09:50:00", "Haus C", TL, 200), (std::set<std::string>{"Taster"}));
    const Teilnehmerstand& z = s.stand(0);
    EXPECT_EQ(s.empfaenger(), (std::vector<std::string>{"", "Haus B", "Haus C"}));
    EXPECT_EQ(z.telegramme, 3u);
    EXPECT_EQ(z.zuletzt_ms, um("2026/12/15 10:00:07"));
    EXPECT_EQ(z.lebend_ms, um("2026/12/15 10:00:07"));
    EXPECT_EQ(z.eigene_lebend_ms, um("2026/12/15 10:00:07"));
    EXPECT_EQ(z.erstes_ms, um("2026/12/15 09:50:00"));
    EXPECT_EQ(z.signal, 80);
    EXPECT_EQ(z.signal_max, 200);
    ASSERT_EQ(z.empfang.size(), 3u);
    EXPECT_EQ(z.empfang[0].zuletzt_ms, um("2026/12/15 10:00:05"));
    EXPECT_EQ(z.empfang[2].zuletzt_ms, um("2026/12/15 09:50:00"));
    // Where it is heard best by the newest signal of each.
    EXPECT_EQ(z.bester(), 2u);
    EXPECT_EQ(z.signal_bei(1), 80);
    EXPECT_EQ(z.signal_bei(3), -1);
}

TEST(Standort, ResetDirectoryAndThresholdSayWhatChangedAndWhatWent)
{
    Standort s;
    std::vector<Aenderungen> gesehen;
    s.beobachten([&gesehen](const Aenderungen& a) { gesehen.push_back(a); });
    s.verzeichnis_uebernehmen({{"A", 1}, {"B", 2}, {"C", 3}});
    ASSERT_EQ(gesehen.size(), 1u);
    EXPECT_EQ(namen(s, gesehen[0]), (std::set<std::string>{"A", "B", "C"}));
    s.empfangen(telegramm("2026/12/15 10:00:00", "A", 1, 1, 1, 90));
    s.empfangen(telegramm("2026/12/15 10:00:01", "unbekannt", 7, 1, 1, 90));
    s.empfangen(telegramm("2026/12/15 10:00:02", "C", 3, 1, 1, 90));
    EXPECT_EQ(gesehen.size(), 4u);
    // A check that finds nothing changed tells nobody.
    EXPECT_TRUE(s.pruefen(um("2026/12/15 11:00:00")).leer());
    EXPECT_EQ(gesehen.size(), 4u);

    const auto abgaenge = [](const Aenderungen& a) {
        std::set<std::string> n;
        for (const Abgang& g : a.entfernt)
            n.insert(g.name + " " + std::to_string(g.adresse));
        return n;
    };
    // B removed (never heard: goes), C removed (heard: an unknown sender now).
    const Aenderungen& neu = s.verzeichnis_setzen({{"A", 1}}, {});
    EXPECT_TRUE(neu.alle);
    EXPECT_EQ(neu.teilnehmer.size(), s.teilnehmerzahl()) << "every place, as they moved";
    EXPECT_EQ(abgaenge(neu), (std::set<std::string>{"B 2"}));
    EXPECT_FALSE(von(s, "C", 3).verzeichnis);

    EXPECT_TRUE(s.set_signal_schwelle(95).alle);
    EXPECT_TRUE(von(s, "A", 1).schwach);
    EXPECT_TRUE(s.set_signal_schwelle(95).leer()) << "the same threshold again changes nothing";

    const Aenderungen& weg = s.zuruecksetzen();
    EXPECT_TRUE(weg.alle);
    EXPECT_EQ(abgaenge(weg), (std::set<std::string>{"unbekannt 7", "C 3"}));
    ASSERT_EQ(s.teilnehmerzahl(), 1u);
    EXPECT_FALSE(s.stand(0).gehoert());
    EXPECT_EQ(s.erstes_ms(), 0);
    EXPECT_EQ(s.telegramme(), 0u);
    // The observer heard the same as each call's answer.
    EXPECT_EQ(gesehen.size(), 7u);
    EXPECT_EQ(abgaenge(gesehen.back()), abgaenge(weg));

    // Beyond the bound the unknown senders share one participant, which a reset takes too.
    for (uint32_t a = 0; a <= Standort::UNBEKANNTE_MAX; ++a)
        s.empfangen(telegramm("2026/12/15 12:00:00", "unbekannt", 1000 + a, 1, 1, 50));
    EXPECT_TRUE(s.zahlen().mehr_unbekannte);
    EXPECT_EQ(s.zahlen().unbekannte, Standort::UNBEKANNTE_MAX);
    size_t sammel = 0;
    for (const Abgang& g : s.zuruecksetzen().entfernt)
        sammel += g.sammel;
    EXPECT_EQ(sammel, 1u);
}

TEST(Standort, ARestartFedTheSameTelegramsEndsInTheSameState)
{
    // A walk of our own and two followed receivers' telegrams, checked every
    // second as the window does; after a "restart" a new model is fed the
    // same telegrams in their order, each checked at its arrival only, as
    // the store does. Both must know the same, overdue spells that began and
    // ended meanwhile included, also where a late followed alive message
    // came after the clock had seen the participant overdue.
    uint32_t zufall = 35;
    const auto wuerfel = [&zufall](uint32_t n) {
        zufall = zufall * 1103515245u + 12345u;
        return (zufall >> 16) % n;
    };
    struct Eingang {
        Telegramm t;
        std::string name, empfaenger;
        Zeit_ms ankunft;
    };
    const std::vector<Verzeichniseintrag> verzeichnis = {{"A", 1}, {"B", 2}, {"C", 3}, {"Zentrale", 900}};
    std::vector<Eingang> walk;
    time_t zeit = telegramm("2026/12/15 10:00:00", "", 0, 0, 0, 0).zeit;
    for (int i = 0; i < 3000; ++i) {
        zeit += time_t(wuerfel(40));
        const uint32_t a = wuerfel(6) == 0 ? 900 : wuerfel(8) == 0 ? 50 + wuerfel(3) : 1 + wuerfel(3);
        const std::string n = a == 900 ? "Zentrale" : a < 50 ? std::string(1, char('A' + a - 1)) : "unbekannt";
        const uint8_t modus = a == 900 ? ACK : wuerfel(3) == 0 ? TL : 1;
        const uint8_t status = a == 900 ? uint8_t(2 * (1 + wuerfel(2))) : wuerfel(9) == 0 ? 0x81 : wuerfel(9) == 0 ? 0 : 1;
        Telegramm t = telegramm("", status == 0 ? "unbekannt" : n, a, status, modus, uint8_t(wuerfel(120)));
        t.zeit = zeit;
        t.ms = uint16_t(wuerfel(1000));
        const Zeit_ms ankunft = zeit_ms(t);
        const uint32_t wer = wuerfel(4);
        // A followed one may be late, up to a minute.
        if (wer)
            t.zeit -= time_t(wuerfel(60));
        walk.push_back({t, n, wer == 0 ? "" : wer == 1 ? "Haus B" : "Haus C", ankunft});
    }

    const auto fuettern = [](Standort& s, const Eingang& e) {
        e.empfaenger.empty() ? s.empfangen(e.t) : s.empfangen(e.t, e.name, e.empfaenger);
    };
    Standort live;
    live.verzeichnis_uebernehmen(verzeichnis);
    int64_t geprueft = sekunde_von(walk.front().ankunft);
    size_t ueberfaellig_gesehen = 0;
    for (const Eingang& e : walk) {
        for (; geprueft <= sekunde_von(e.ankunft); ++geprueft)
            for (uint32_t i : live.pruefen(Zeit_ms(geprueft) * 1000).teilnehmer)
                ueberfaellig_gesehen += live.stand(i).ueberfaellig;
        fuettern(live, e);
    }
    const Zeit_ms ende = Zeit_ms(zeit + 3600) * 1000;
    live.pruefen(ende);

    Standort neu;
    neu.verzeichnis_uebernehmen(verzeichnis);
    for (const Eingang& e : walk) {
        neu.pruefen(e.ankunft);
        fuettern(neu, e);
    }
    neu.pruefen(ende);

    EXPECT_GT(ueberfaellig_gesehen, 0u) << "the walk has overdue spells";
    ASSERT_EQ(neu.teilnehmerzahl(), live.teilnehmerzahl());
    for (size_t i = 0; i < live.teilnehmerzahl(); ++i) {
        SCOPED_TRACE(live.stand(i).name);
        EXPECT_TRUE(neu.stand(i) == live.stand(i));
        EXPECT_EQ(hinweise_text(neu.stand(i)), hinweise_text(live.stand(i)));
    }
    EXPECT_EQ(neu.empfaenger(), live.empfaenger());
    EXPECT_EQ(neu.erstes_ms(), live.erstes_ms());
    EXPECT_EQ(neu.letztes_ms(), live.letztes_ms());
}
