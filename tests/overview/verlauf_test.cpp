#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <cstdio>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "calllog/log_rows.h"
#include "tests/common/test_files.h"
#include "overview/verlauf.h"
#include "tests/overview/telegramm_fall.h"

namespace {

// Two records share address 200: the first takes that address's unnamed telegrams.
const std::vector<Verzeichniseintrag> kVerzeichnis = {{"Zimmer 1", 100}, {"Bad", 200}, {"Bad Notruf", 200}};

// A log table as the main window fills it: live rows, connection rows, loaded rows.
struct Log {
    LogRows rows;
    void live(const Telegramm& t)
    {
        rows.append();
        rows.set_telegram(rows.size() - 1, t);
    }
    void text(const std::string& erste_zelle)
    {
        rows.append();
        rows.set_cell(rows.size() - 1, 0, erste_zelle);
    }
};

// Each telegram of the history as "row|time|call type|status|signal".
std::vector<std::string> zeilen(const Verlauf& v)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < v.size(); ++i) {
        std::string z = std::to_string(v.zeile(i));
        for (int s = 0; s < Verlauf::SPALTEN; ++s)
            z += "|" + v.text(i, s);
        out.push_back(z);
    }
    return out;
}

TEST(Verlauf, IdentityIsTheOverviewRows)
{
    struct Fall {
        std::string name;
        uint32_t adresse;
        bool auch_unbenannte;
    } faelle[] = {
        {"Zimmer 1", 100, true},
        {"Bad", 200, true},
        // Not the first record of its address: the unnamed ones are the other's.
        {"Bad Notruf", 200, false},
        // An unknown sender is its name and address only.
        {"unbekannt", 999, false},
    };
    for (const Fall& f : faelle) {
        const Teilnehmerkennung k = kennung(f.name, f.adresse, kVerzeichnis);
        EXPECT_EQ(k.name, f.name);
        EXPECT_EQ(k.adresse, f.adresse);
        EXPECT_EQ(k.auch_unbenannte, f.auch_unbenannte) << f.name;
    }
    EXPECT_EQ(Verlauf(kennung("Bad", 200, kVerzeichnis)).titel(), "Verlauf: Bad 200");
}

TEST(Verlauf, TakesTheParticipantsLiveRowsAndFollows)
{
    Log log;
    log.text("verbunden");
    log.live(telegramm("2026/12/15 10:00:01", "Bad", 200, 1, 1, 180));
    log.live(telegramm("2026/12/15 10:00:02", "Zimmer 1", 100, 1, 1, 90));
    // A power-on after a battery change: the lookup leaves it unnamed.
    log.live(telegramm("2026/12/15 10:00:03", "unbekannt", 200, 0, 1, 35));
    log.live(telegramm("2026/12/15 10:00:04", "Bad Notruf", 200, 2, 1, 120));
    log.live(telegramm("2026/12/15 10:00:05", "Bad", 200, 129, 160, 0));
    log.text("Verbindung getrennt");
    // A row loaded from a file has the participant's texts, but no telegram.
    log.rows.append();
    log.rows.set_cells(log.rows.size() - 1, {"2026/12/15 09:00:00", "Bad", "     2001", "Taster REQ"});

    Verlauf bad(kennung("Bad", 200, kVerzeichnis));
    EXPECT_EQ(bad.folgen(log.rows), 3u);
    EXPECT_EQ(zeilen(bad), (std::vector<std::string>{
                               "1|2026/12/15 10:00:01|Taster REQ|1|180",
                               "3|2026/12/15 10:00:03|POR Taster REQ|0|35",
                               "5|2026/12/15 10:00:05|Taster Lebendmeldung low batt|129|0",
                           }));
    EXPECT_TRUE(bad.telegramm(2).rot());

    Verlauf notruf(kennung("Bad Notruf", 200, kVerzeichnis));
    notruf.folgen(log.rows);
    EXPECT_EQ(zeilen(notruf), (std::vector<std::string>{"4|2026/12/15 10:00:04|Taster REQ|2|120"}));

    Verlauf fremd(kennung("unbekannt", 999, kVerzeichnis));
    EXPECT_EQ(fremd.folgen(log.rows), 0u);

    // Following takes only what came since, once.
    EXPECT_EQ(bad.folgen(log.rows), 0u);
    log.live(telegramm("2026/12/15 10:00:06", "Zimmer 1", 100, 1, 1, 91));
    log.live(telegramm("2026/12/15 10:00:07", "Bad", 200, 1, 4, 255));
    EXPECT_EQ(bad.folgen(log.rows), 1u);
    EXPECT_EQ(bad.size(), 4u);
    EXPECT_EQ(zeilen(bad).back(), "9|2026/12/15 10:00:07|ACK|1|255");

    // A log opened from a file blanks the table: what the history took stays.
    log.rows.clear_texts();
    log.text("geladen");
    EXPECT_EQ(bad.folgen(log.rows), 0u);
    EXPECT_EQ(bad.size(), 4u);
    log.live(telegramm("2026/12/15 10:00:08", "Bad", 200, 1, 1, 7));
    EXPECT_EQ(bad.folgen(log.rows), 1u);
    EXPECT_EQ(bad.zeile(4), 11u);
}

TEST(Verlauf, AnUnknownSenderNamedKeepsItsTelegramsAndTakesTheNewOnes)
{
    Log log;
    log.live(telegramm("2026/12/15 10:00:01", "unbekannt", 9, 1, 1, 10));
    Verlauf v(kennung("unbekannt", 9, kVerzeichnis));
    EXPECT_EQ(v.folgen(log.rows), 1u);
    std::vector<Verzeichniseintrag> verzeichnis = kVerzeichnis;
    verzeichnis.push_back({"K\xC3\xBC" "che", 9});
    v.umbenennen(kennung("K\xC3\xBC" "che", 9, verzeichnis));
    EXPECT_EQ(v.titel(), "Verlauf: K\xC3\xBC" "che 9");
    log.live(telegramm("2026/12/15 10:00:02", "K\xC3\xBC" "che", 9, 1, 1, 20));
    // A power-on stays unnamed; it is the first record's of its address now.
    log.live(telegramm("2026/12/15 10:00:03", "unbekannt", 9, 0, 1, 30));
    EXPECT_EQ(v.folgen(log.rows), 2u);
    EXPECT_EQ(zeilen(v), (std::vector<std::string>{"0|2026/12/15 10:00:01|Taster REQ|1|10",
                                                   "1|2026/12/15 10:00:02|Taster REQ|1|20",
                                                   "2|2026/12/15 10:00:03|POR Taster REQ|0|30"}));
}

// Each telegram of the history as "time|signal|receiver", the own ones with their log row.
std::vector<std::string> herkunft(const Verlauf& v)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < v.size(); ++i)
        out.push_back(v.text(i, Verlauf::ZEIT).substr(11) + "|" + v.text(i, Verlauf::SIGNAL) + "|" +
                      v.text(i, Verlauf::EMPFAENGER) + (v.eigen(i) ? " " + std::to_string(v.zeile(i)) : ""));
    return out;
}

// The site's store in a scratch folder, written as the journal's writer writes it.
struct Speicher {
    std::filesystem::path ordner = neuer_ordner("zevverlauf-");
    std::unique_ptr<Archiv> archiv = Archiv::oeffnen(ordner / "a.sqlite", ordner.u8string(), "lauf1");
    ~Speicher()
    {
        archiv.reset();
        std::error_code ec;
        std::filesystem::remove_all(ordner, ec);
    }
    void gefolgt(const Telegramm& t, const std::string& name, const std::string& empfaenger = "Haus B")
    {
        archiv->schreiben({Journal::Eintrag(FremdesTelegramm{t, name, empfaenger, "b1", ++nr})});
    }
    uint64_t nr = 0;
};

TEST(Verlauf, FollowedReceiversTelegramsMatchAsTheOverviewTakesThem)
{
    struct Fall {
        std::string name;
        uint32_t adresse;
        bool bad, notruf;  // in the history of "Bad" 200, of "Bad Notruf" 200
    } faelle[] = {
        {"Bad", 200, true, false},
        {"Bad Notruf", 200, false, true},
        // Unnamed by the other receiver: the first record of the address takes it.
        {"unbekannt", 200, true, false},
        {"Bad", 201, false, false},
        {"bad", 200, false, false},
        {"Bad ", 200, false, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name + " " + std::to_string(f.adresse));
        Speicher speicher;
        ASSERT_TRUE(speicher.archiv);
        speicher.gefolgt(telegramm("2026/12/15 10:00:01", "unbekannt", f.adresse, 1, 1, 80), f.name);
        LogRows leer;
        Verlauf bad(kennung("Bad", 200, kVerzeichnis)), notruf(kennung("Bad Notruf", 200, kVerzeichnis));
        EXPECT_EQ(bad.folgen(leer, speicher.archiv.get()), size_t(f.bad));
        EXPECT_EQ(notruf.folgen(leer, speicher.archiv.get()), size_t(f.notruf));
        EXPECT_EQ(bad.mit_gefolgten(), f.bad);
    }
    // A sender only the other receiver's directory names has a history of its own.
    Speicher speicher;
    speicher.gefolgt(telegramm("2026/12/15 10:00:01", "unbekannt", 4242, 1, 1, 33), "Nachz\xC3\xBCgler");
    Verlauf nachzuegler(kennung("Nachz\xC3\xBCgler", 4242, kVerzeichnis));
    EXPECT_EQ(nachzuegler.folgen(LogRows(), speicher.archiv.get()), 1u);
}

TEST(Verlauf, LateTelegramsOfOtherReceiversGoInAtTheirTime)
{
    Log log;
    Speicher speicher;
    Archiv* archiv = speicher.archiv.get();
    const auto b = [&](const std::string& zeit, uint8_t rssi, const std::string& empfaenger = "Haus B") {
        speicher.gefolgt(telegramm("2026/12/15 " + zeit, "unbekannt", 200, 1, 1, rssi), "Bad", empfaenger);
    };
    // Our own receiver's rows reach the store too; the history takes them from the table.
    const auto live = [&](const Telegramm& t) {
        log.live(t);
        archiv->schreiben({Journal::Eintrag(t)});
    };
    Verlauf v(kennung("Bad", 200, kVerzeichnis));
    v.eigener_empfaenger("Haus A");
    log.text("verbunden");
    live(telegramm("2026/12/15 10:00:01", "Bad", 200, 1, 1, 11));
    b("10:00:02", 22);
    live(telegramm("2026/12/15 10:00:05", "Bad", 200, 1, 1, 55));
    EXPECT_EQ(v.folgen(log.rows, archiv), 3u);
    EXPECT_EQ(v.geaendert_ab(), 0u);
    EXPECT_EQ(herkunft(v), (std::vector<std::string>{"10:00:01|11|Haus A 1", "10:00:02|22|Haus B", "10:00:05|55|Haus A 2"}));

    // Nothing new changes nothing.
    EXPECT_EQ(v.folgen(log.rows, archiv), 0u);
    EXPECT_EQ(v.geaendert_ab(), v.size());

    // After a broker outage: what waited comes with its own older times, out
    // of order, and one of the same second as ours goes after ours.
    live(telegramm("2026/12/15 10:00:09", "Bad", 200, 1, 1, 99));
    b("10:00:04", 44);
    b("10:00:03", 33, "Haus C");
    b("10:00:05", 56);
    b("10:00:10", 100);
    EXPECT_EQ(v.folgen(log.rows, archiv), 5u);
    EXPECT_EQ(v.geaendert_ab(), 2u) << "what lies before the earliest new one stays in place";
    EXPECT_EQ(herkunft(v), (std::vector<std::string>{
                               "10:00:01|11|Haus A 1",
                               "10:00:02|22|Haus B",
                               "10:00:03|33|Haus C",
                               "10:00:04|44|Haus B",
                               "10:00:05|55|Haus A 2",
                               "10:00:05|56|Haus B",
                               "10:00:09|99|Haus A 3",
                               "10:00:10|100|Haus B",
                           }));

    // A live stream appends: only the new end changes.
    live(telegramm("2026/12/15 10:00:11", "Bad", 200, 1, 1, 111));
    b("10:00:12", 120);
    EXPECT_EQ(v.folgen(log.rows, archiv), 2u);
    EXPECT_EQ(v.geaendert_ab(), 8u);

    // The log table has only our own receiver's rows; the history finds them there.
    for (size_t i = 0; i < v.size(); ++i)
        if (v.eigen(i)) {
            EXPECT_EQ(log.rows.cell(v.zeile(i), 0), v.text(i, Verlauf::ZEIT));
        }
    EXPECT_EQ(log.rows.size(), 5u);
}

TEST(Verlauf, TheStoreGivesEarlierRunsSinceTheLastReset)
{
    Speicher speicher;
    const std::filesystem::path datei = speicher.ordner / "a.sqlite";
    const auto eigen = [](const std::string& zeit, uint8_t rssi, const char* name = "Bad") {
        return Journal::Eintrag(telegramm("2026/12/15 " + zeit, name, 200, 1, 1, rssi));
    };
    speicher.archiv->schreiben({eigen("09:00:00", 1), Journal::Eintrag(Ruecksetzung{0}), eigen("09:00:01", 2)});
    speicher.gefolgt(telegramm("2026/12/15 09:00:02", "unbekannt", 200, 1, 1, 3), "Bad");
    // The next run: the first run's own telegrams are the store's, this run's the table's.
    speicher.archiv.reset();
    speicher.archiv = Archiv::oeffnen(datei, speicher.ordner.u8string(), "lauf2");
    ASSERT_TRUE(speicher.archiv);
    Log log;
    const Telegramm jetzt = telegramm("2026/12/15 10:00:00", "Bad", 200, 1, 1, 4);
    log.live(jetzt);
    speicher.archiv->schreiben({Journal::Eintrag(jetzt), eigen("10:00:01", 9, "Bad Notruf")});
    Verlauf v(kennung("Bad", 200, kVerzeichnis));
    v.eigener_empfaenger("Haus A");
    EXPECT_EQ(v.folgen(log.rows, speicher.archiv.get()), 3u);
    EXPECT_EQ(herkunft(v), (std::vector<std::string>{"09:00:01|2|Haus A", "09:00:02|3|Haus B", "10:00:00|4|Haus A 0"}));
    EXPECT_FALSE(v.eigen(0)) << "no row in this run's table";
    EXPECT_TRUE(v.unser(0));
    EXPECT_FALSE(v.unser(1));

    // A reset in this run: what came before it leaves a history opened later.
    speicher.archiv->schreiben({Journal::Eintrag(Ruecksetzung{0})});
    speicher.gefolgt(telegramm("2026/12/15 10:00:05", "unbekannt", 200, 1, 1, 5), "Bad");
    Verlauf spaet(kennung("Bad", 200, kVerzeichnis));
    spaet.ab_zeile(log.rows.size());
    const Telegramm danach = telegramm("2026/12/15 10:00:06", "Bad", 200, 1, 1, 6);
    log.live(danach);
    EXPECT_EQ(spaet.folgen(log.rows, speicher.archiv.get()), 2u);
    EXPECT_EQ(herkunft(spaet), (std::vector<std::string>{"10:00:05|5|Haus B", "10:00:06|6| 1"}));
}

TEST(Verlauf, TimeAxisLabelsRoundTimesNoCloserThanTheirText)
{
    const Plotflaeche flaeche{40, 10, 601, 200};
    const time_t t0 = telegramm("2026/12/15 10:00:01", "unbekannt", 1, 1, 1, 1).zeit;
    struct Fall {
        time_t spanne;
        int text_breite;
        int schritt;
        size_t zeichen;  // of each label
    } faelle[] = {
        // A single telegram still gets a minute's axis.
        {0, 60, 10, 8},
        {40, 60, 10, 8},
        {40, 20, 2, 8},
        {600, 60, 60, 5},
        {3 * 3600, 60, 1800, 5},
        {3 * 86400, 60, 43200, 5},
        {40 * 86400, 60, 604800, 6},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.spanne);
        const Zeitachse a = zeitachse(t0, t0 + f.spanne, flaeche, f.text_breite);
        EXPECT_EQ(a.von, t0);
        EXPECT_EQ(a.bis, t0 + std::max<time_t>(f.spanne, 60));
        EXPECT_EQ(a.schritt, f.schritt);
        ASSERT_FALSE(a.striche.empty());
        for (size_t i = 0; i < a.striche.size(); ++i) {
            EXPECT_EQ(a.striche[i].text.size(), f.zeichen) << a.striche[i].text;
            EXPECT_GE(a.striche[i].x, flaeche.links);
            EXPECT_LT(a.striche[i].x, flaeche.links + flaeche.breite);
            if (i > 0) {
                EXPECT_GE(a.striche[i].x - a.striche[i - 1].x, f.text_breite);
                EXPECT_NE(a.striche[i].text, a.striche[i - 1].text);
            }
        }
    }
    // Labels fall on round local times.
    const Zeitachse minuten = zeitachse(t0, t0 + 600, flaeche, 60);
    for (const Zeitstrich& s : minuten.striche)
        EXPECT_EQ(s.text.substr(0, 3), "10:") << s.text;
    EXPECT_EQ(minuten.striche.front().text, "10:01");
    const Zeitachse sekunden = zeitachse(t0, t0 + 40, flaeche, 60);
    EXPECT_EQ(sekunden.striche.front().text, "10:00:10");
}

TEST(Verlauf, PlotHasAPointPerTelegramAndEachPixelOnce)
{
    const Plotflaeche flaeche{40, 10, 100, 52};
    Log log;
    const time_t t0 = telegramm("2026/12/15 10:00:00", "unbekannt", 1, 1, 1, 1).zeit;
    const auto senden = [&](time_t zeit, uint8_t status, uint8_t rssi) {
        Telegramm t = telegramm("", "Bad", 200, status, 1, rssi);
        t.zeit = zeit;
        log.live(t);
    };
    senden(t0, 1, 0);
    senden(t0 + 60, 1, 255);
    // Three on one pixel, the flagged one red; one flagged alone.
    senden(t0 + 30, 1, 128);
    senden(t0 + 30, 129, 128);
    senden(t0 + 30, 1, 128);
    senden(t0 + 45, 16 | 1, 50);
    Verlauf v(kennung("Bad", 200, kVerzeichnis));
    v.folgen(log.rows);
    const Zeitachse a = zeitachse(t0, t0 + 60, flaeche, 60);
    const std::vector<Plotpunkt> punkte = plotpunkte(v, a, flaeche);
    std::set<std::tuple<int, int, bool>> gesehen;
    for (const Plotpunkt& p : punkte)
        gesehen.emplace(p.x, p.y, p.rot);
    // The corners of the area are the lowest and highest signal at the first and last telegram.
    const int mitte_x = flaeche.links + int(0.5 * (flaeche.breite - 1) + 0.5);
    EXPECT_EQ(gesehen, (std::set<std::tuple<int, int, bool>>{
                           {flaeche.links, flaeche.oben + flaeche.hoehe - 1, false},
                           {flaeche.links + flaeche.breite - 1, flaeche.oben, false},
                           {mitte_x, y_von(flaeche, 128), true},
                           {x_von(a, flaeche, t0 + 45), y_von(flaeche, 50), true},
                       }));
    EXPECT_EQ(punkte.size(), 4u);

    // Another receiver's points are told apart; on a pixel of ours, ours
    // wins, and a flag wins over both.
    Speicher speicher;
    const auto b = [&](time_t zeit, uint8_t status, uint8_t rssi) {
        Telegramm t = telegramm("", "unbekannt", 200, status, 1, rssi);
        t.zeit = zeit;
        speicher.gefolgt(t, "Bad");
    };
    b(t0, 1, 0);          // on our first point
    b(t0 + 15, 1, 200);   // alone
    b(t0 + 45, 1, 50);    // on our flagged one
    b(t0 + 50, 129, 60);  // flagged alone
    v.folgen(log.rows, speicher.archiv.get());
    std::set<std::tuple<int, int, bool, bool>> mit_gefolgten;
    for (const Plotpunkt& p : plotpunkte(v, a, flaeche))
        mit_gefolgten.emplace(p.x, p.y, p.rot, p.gefolgt);
    EXPECT_EQ(mit_gefolgten, (std::set<std::tuple<int, int, bool, bool>>{
                                 {flaeche.links, flaeche.oben + flaeche.hoehe - 1, false, false},
                                 {flaeche.links + flaeche.breite - 1, flaeche.oben, false, false},
                                 {mitte_x, y_von(flaeche, 128), true, false},
                                 {x_von(a, flaeche, t0 + 45), y_von(flaeche, 50), true, false},
                                 {x_von(a, flaeche, t0 + 15), y_von(flaeche, 200), false, true},
                                 {x_von(a, flaeche, t0 + 50), y_von(flaeche, 60), true, true},
                             }));
}

} // namespace
