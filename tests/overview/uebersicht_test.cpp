/*
 * Tests the model behind the participants' overview: directory records and telegrams go in, and
 * rows of text, marks, a summary line and a CSV come out. The usual path is to hand over the
 * directory, feed telegrams with empfangen, move the clock with pruefen, call ordnen, and then
 * read cells by row and column. ordnen comes before reading because it brings the shown rows up to
 * date. Walks over made-up times cover low batteries, overdue alive messages and what other
 * receivers heard. Random telegrams compare the step-by-step sorting with a full sort. The last
 * groups cover file names, times, the global directory arrays and the broker's additions to the
 * summary.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "directory/teilnehmer.h"
#include "overview/uebersicht.h"
#include "overview/uebersicht_csv.h"
#include "overview/uebersicht_zellen.h"
#include "tests/overview/telegramm_fall.h"

namespace {

using S = Uebersicht;

// A site of three records; "Bad" is heard under two masks, which the log shows alike.
const std::vector<Verzeichniseintrag> kVerzeichnis = {
    {"Zimmer 1", 100}, {"Bad", 200}, {"Flur", 300}, {"Bad", 200}};

// All cells of the shown rows, one string per row, fields joined by '|'.
std::vector<std::string> zeilen(Uebersicht& u)
{
    // Ordering here lets the tests feed telegrams and compare at once. It also renews the marks
    // that zeile_geaendert reads, so a test that asks for those must do so before it calls this
    // again.
    u.ordnen();
    std::vector<std::string> out;
    for (size_t z = 0; z < u.zeilen(); ++z) {
        std::string zeile;
        // Runs over the ten fixed columns, so an expected row has nine bars. The columns for the
        // receivers are read by empfaenger_zeilen instead.
        for (int s = 0; s < S::SPALTEN; ++s)
            zeile += (s ? "|" : "") + u.text(z, s);
        out.push_back(zeile);
    }
    return out;
}

// One column from top to bottom, which is enough where a test is about the order of the rows. The
// column may also be one of the receivers' columns.
std::vector<std::string> spalte(Uebersicht& u, int s)
{
    u.ordnen();
    std::vector<std::string> out;
    for (size_t z = 0; z < u.zeilen(); ++z)
        out.push_back(u.text(z, s));
    return out;
}

// Starts each test with the directory taken over and nothing heard: four records, but three rows,
// since the second "Bad" has the name and address of the first.
class UebersichtTest : public ::testing::Test {
protected:
    void SetUp() override { u.verzeichnis_uebernehmen(kVerzeichnis); }
    Uebersicht u;
};

TEST_F(UebersichtTest, TelegramsFillTheirRows)
{
    // Before the first telegram a row has its name, its address, a count of 0 and the state "nicht
    // gehört"; times and signals are empty, not 0.
    EXPECT_EQ(zeilen(u), (std::vector<std::string>{
                             "Zimmer 1|100|0||||||nicht geh\xC3\xB6rt|",
                             "Bad|200|0||||||nicht geh\xC3\xB6rt|",
                             "Flur|300|0||||||nicht geh\xC3\xB6rt|",
                         }));
    // In the status, bit 0x80 is the low battery and 0x10 the failed pilot tone, so 17 (0x11) sets
    // the second and 0x90 both, while 0x40 sets neither. Modes 160 and 161 are alive messages and
    // fill the fifth column; mode 250 is not one.
    const Telegramm folge[] = {
        telegramm("2026/12/15 10:00:01", "Zimmer 1", 100, 1, 1, 50),
        telegramm("2026/12/15 10:00:02", "Zimmer 1", 100, 0x81, 160, 20),   // low batt, alive
        telegramm("2026/12/15 10:00:03", "Zimmer 1", 100, 1, 4, 90),        // the state is the latest's
        telegramm("2026/12/15 10:00:04", "Bad", 200, 17, 161, 70),          // pilot tone, alive
        telegramm("2026/12/15 10:00:05", "Bad", 200, 0x90, 1, 60),          // both flags
        telegramm("2026/12/15 10:00:06", "unbekannt", 300, 1, 1, 10),       // Flur's address unnamed: Flur's row
        telegramm("2026/12/15 10:00:07", "unbekannt", 7, 0x40, 6, 255),
        telegramm("2026/12/15 10:00:08", "unbekannt", 300, 2, 250, 0),
    };
    for (const Telegramm& e : folge)
        u.empfangen(e);
    // "Bad" shows how the columns differ: signals 70 and then 60 give latest 60, minimum 60 and
    // maximum 70. Its state comes from the last telegram, while the hints count over both: one low
    // battery, two pilot tone failures.
    EXPECT_EQ(zeilen(u), (std::vector<std::string>{
                             "Zimmer 1|100|3|2026/12/15 10:00:03|2026/12/15 10:00:02|90|20|90|OK|low batt 1\xC3\x97",
                             "Bad|200|2|2026/12/15 10:00:05|2026/12/15 10:00:04|60|60|70|low batt, Pilotton Ausfall|"
                             "low batt 1\xC3\x97, Pilotton Ausfall 2\xC3\x97",
                             "Flur|300|2|2026/12/15 10:00:08||0|0|10|schwaches Signal|",
                             "unbekannt|7|1|2026/12/15 10:00:07||255|255|255|OK|",
                         }));
    u.ordnen();
    // The mark follows the state now. "Zimmer 1" had a low battery one telegram earlier and is no
    // longer marked, though its hint remains.
    EXPECT_FALSE(u.markiert(0));
    EXPECT_TRUE(u.markiert(1));
    EXPECT_TRUE(u.gehoert(2));
    EXPECT_FALSE(u.markiert(3));
    // "3 von 3" counts directory rows; the unknown sender stands at the end by itself. "Bad" has
    // both flags and is counted under both, while the past low battery of "Zimmer 1" is not
    // counted.
    EXPECT_EQ(u.zusammenfassung(), "3 von 3 geh\xC3\xB6rt \xC2\xB7 0 nicht geh\xC3\xB6rt \xC2\xB7 1 low batt \xC2\xB7 "
                                   "1 Pilotton Ausfall \xC2\xB7 0 Lebendmeldung \xC3\xBC" "berf\xC3\xA4llig \xC2\xB7 "
                                   "1 schwaches Signal \xC2\xB7 1 unbekannter Sender");

    // The row a telegram counted for, as the broker gets it: Flur's for its unnamed address.
    EXPECT_EQ(u.texte_von(folge[7]), (std::vector<std::string>{"Flur", "300", "2", "2026/12/15 10:00:08", "", "0",
                                                              "0", "10", "schwaches Signal", ""}));
    // Address 9 is in no record and was not received, so there is no row to give. Asking must not
    // create one.
    EXPECT_TRUE(u.texte_von(telegramm("2026/12/15 10:00:09", "unbekannt", 9, 1, 1, 1)).empty());
    // The broker's state ends the summary line; a change is one the views follow.
    const uint64_t stand = u.stand();
    u.verbindung_setzen("Broker verbunden");
    EXPECT_GT(u.stand(), stand);
    // Cut from the last "Sender", so only the end of the line is compared and the counts before it
    // do not matter.
    EXPECT_EQ(u.zusammenfassung().substr(u.zusammenfassung().rfind("Sender")), "Sender \xC2\xB7 Broker verbunden");
}

// How a telegram finds its row: by name and address if it is named, otherwise by the address
// alone.
TEST(UebersichtSender, OneRowPerTransmitter)
{
    // A telegram the lookup leaves unnamed counts for the first directory row
    // of its address; only addresses no record has get rows of their own.
    Uebersicht u;
    // Two records share address 500 under different names. They keep two rows, and the first in
    // the directory takes the unnamed telegrams.
    u.verzeichnis_uebernehmen({{"Taster A", 500}, {"Taster B", 500}, {"Flur", 300}});
    const struct {
        const char* name;
        uint32_t adresse;
        uint8_t status;
    } folge[] = {
        {"Taster A", 500, 0x81},
        {"unbekannt", 500, 0},   // power-on after a battery change: Taster A's row
        {"Taster B", 500, 1},    // named by the lookup: its own row
        {"unbekannt", 300, 0},   // Flur's row
        {"unbekannt", 301, 0},   // an address no record has
    };
    for (const auto& f : folge)
        u.empfangen(telegramm("2026/12/15 10:00:01", f.name, f.adresse, f.status, 1, 50));
    // Status 0 after a low battery is read as a battery change and clears the state, so "Taster A"
    // shows "OK" with both events among its hints.
    EXPECT_EQ(zeilen(u), (std::vector<std::string>{
                             "Taster A|500|2|2026/12/15 10:00:01||50|50|50|OK|low batt 1\xC3\x97, Batteriewechsel 10:00",
                             "Taster B|500|1|2026/12/15 10:00:01||50|50|50|OK|",
                             "Flur|300|1|2026/12/15 10:00:01||50|50|50|OK|",
                             "unbekannt|301|1|2026/12/15 10:00:01||50|50|50|OK|",
                         }));
    // The same after a reset, when the rows are laid out anew.
    u.zuruecksetzen();
    u.empfangen(telegramm("2026/12/15 10:00:02", "unbekannt", 300, 0, 1, 60));
    // "Flur" is the last row again, so the row of address 301 went with the reset, and the lookup
    // by address still works on the new rows.
    EXPECT_EQ(zeilen(u).back(), "Flur|300|1|2026/12/15 10:00:02||60|60|60|OK|");
}

// One step of a walk: a telegram (modus 0: none, only the clock moves on),
// then the check at that time, then the expected state of "Taster" (nullptr:
// not looked at).
struct Schritt {
    // Parsed by telegramm as local time; the check of the step runs at this same time.
    const char* zeit;
    const char* name;
    uint32_t adresse;
    uint8_t status, modus, rssi;
    const char* zustand;
};

// A whole walk, played on a fresh overview. The state is compared after the steps, the hints and
// the colour once at the end, so past events must show in the hints but not in the colour.
struct Gang {
    const char* was;
    std::vector<Schritt> schritte;
    const char* hinweise;  // of "Taster" at the end
    S::Hervorhebung farbe;
};

// Short names, so that a step of a walk fits on one line.
const uint8_t TL = TASTER_LEBENDMELDUNG, ACK = ACK_LEBENDMELDUNG;
const char* const UEBERFAELLIG = "Lebendmeldung \xC3\xBC" "berf\xC3\xA4llig";

// Plays one walk. The rows are never sorted, so they stay in directory order: "Taster" is row 0
// and "Zentrale" row 2.
void gehen(const Gang& g)
{
    SCOPED_TRACE(g.was);
    Uebersicht u;
    u.verzeichnis_uebernehmen({{"Taster", 100}, {"Anderer", 200}, {"Zentrale", 900}});
    for (const Schritt& s : g.schritte) {
        // Built for a step without a telegram too, because its time moves the clock.
        const Telegramm t = telegramm(s.zeit, s.name, s.adresse, s.status, s.modus, s.rssi);
        if (s.modus)
            u.empfangen(t);
        // The check follows the telegram at the same second, so an alive message that has just
        // arrived already counts when the limit is judged.
        u.pruefen(t.zeit);
        u.ordnen();
        if (s.zustand) {
            EXPECT_EQ(u.text(0, S::ZUSTAND), s.zustand) << s.zeit;
        }
    }
    EXPECT_EQ(u.text(0, S::HINWEISE), g.hinweise);
    EXPECT_EQ(u.hervorhebung(0), g.farbe);
    // Searches for the part of the word after its umlaut, which is plain ASCII. The central unit
    // answers once and then falls silent, and that silence must not be reported.
    EXPECT_EQ(u.text(2, S::ZUSTAND).find("berf"), std::string::npos)
        << "the central unit's ACKs are no alive messages of its own";
}

// The overdue rule in numbers: a period allows one and a half times its length. Granted 10 minutes
// at 10:00:00 mean that 10:15:00 is still in time and 10:15:01 is not. Alive messages at 10:00,
// 10:05 and 10:06 teach the shortest gap of 1 minute, so 10:07:30 is in time and 10:07:31 is late.
TEST(UebersichtZustand, TheLatestTelegramAndWhatHappenedBefore)
{
    // The status of an answer selects the granted period: 2 makes the sender overdue after 15
    // minutes, 4 after 30, and 3 grants nothing. In the walk with both kinds, the gap of 1 minute
    // would have made it late at 10:02:31, but the grant holds until 10:31:00, counted from the
    // latest alive message at 10:01.
    const Gang gaenge[] = {
        {"a battery change",
         {{"2026/12/15 10:40:00", "Taster", 100, 0x81, 1, 90, "low batt"},
          {"2026/12/15 10:41:00", "Taster", 100, 0x81, 1, 90, "low batt"},
          {"2026/12/15 10:41:30", "Taster", 100, 0x81, 4, 90, "low batt"},
          // The power-on the lookup leaves unnamed: status 0 matches no mask.
          {"2026/12/15 10:42:05", "unbekannt", 100, 0, TL, 90, "OK"},
          {"2026/12/15 10:43:00", "Taster", 100, 1, 1, 90, "OK"}},
         "low batt 3\xC3\x97, Batteriewechsel 10:42",
         S::Hervorhebung::KEINE},
        {"a power-on without a low battery before is no battery change",
         {{"2026/12/15 10:42:05", "unbekannt", 100, 0, 1, 90, "OK"}}, "", S::Hervorhebung::KEINE},
        {"low battery, then a telegram without the flag",
         {{"2026/12/15 10:40:00", "Taster", 100, 0x81, 1, 90, "low batt"},
          {"2026/12/15 10:41:00", "Taster", 100, 1, 1, 90, "OK"}},
         "low batt 1\xC3\x97", S::Hervorhebung::KEINE},
        {"both flags",
         {{"2026/12/15 10:40:00", "Taster", 100, 0x11, 1, 90, "Pilotton Ausfall"},
          {"2026/12/15 10:41:00", "Taster", 100, 0x91, 1, 90, "low batt, Pilotton Ausfall"}},
         "low batt 1\xC3\x97, Pilotton Ausfall 2\xC3\x97", S::Hervorhebung::FLAG},
        {"weak below the threshold 40",
         {{"2026/12/15 10:40:00", "Taster", 100, 1, 1, 40, "OK"},
          {"2026/12/15 10:41:00", "Taster", 100, 1, 1, 39, "schwaches Signal"}},
         "", S::Hervorhebung::AUFFAELLIG},
        {"a flag is red before weak",
         {{"2026/12/15 10:41:00", "Taster", 100, 0x81, 1, 10, "low batt, schwaches Signal"}},
         "low batt 1\xC3\x97", S::Hervorhebung::FLAG},

        // The central unit's answer within 2 s grants 10 minutes: more than
        // 15 without an alive message is overdue, until the next one.
        {"a granted period",
         {{"2026/12/15 10:00:00", "Taster", 100, 1, TL, 90, "OK"},
          {"2026/12/15 10:00:02", "Zentrale", 900, 2, ACK, 90, "OK"},
          {"2026/12/15 10:15:00", "", 0, 0, 0, 0, "OK"},
          {"2026/12/15 10:15:01", "", 0, 0, 0, 0, UEBERFAELLIG},
          {"2026/12/15 10:15:02", "Taster", 100, 1, 1, 90, UEBERFAELLIG},  // a call is no alive message
          {"2026/12/15 10:16:00", "Taster", 100, 1, TL, 90, "OK"},
          {"2026/12/15 10:31:00", "", 0, 0, 0, 0, "OK"}},
         "\xC3\xBC" "berf\xC3\xA4llig 10:15", S::Hervorhebung::KEINE},
        {"overdue and weak",
         {{"2026/12/15 10:00:00", "Taster", 100, 1, TL, 20, "schwaches Signal"},
          {"2026/12/15 10:00:01", "Zentrale", 900, 12, ACK, 90, nullptr},
          {"2026/12/15 11:00:01", "", 0, 0, 0, 0, "Lebendmeldung \xC3\xBC" "berf\xC3\xA4llig, schwaches Signal"}},
         "\xC3\xBC" "berf\xC3\xA4llig 11:00", S::Hervorhebung::AUFFAELLIG},
        {"an answer later than 2 s grants nothing",
         {{"2026/12/15 10:00:00", "Taster", 100, 1, TL, 90, "OK"},
          {"2026/12/15 10:00:03", "Zentrale", 900, 2, ACK, 90, "OK"},
          {"2026/12/16 10:00:00", "", 0, 0, 0, 0, "OK"}},
         "", S::Hervorhebung::KEINE},
        {"the answer goes to the alive message just before it",
         {{"2026/12/15 10:00:00", "Taster", 100, 1, TL, 90, "OK"},
          {"2026/12/15 10:00:01", "Anderer", 200, 1, TL, 90, "OK"},
          {"2026/12/15 10:00:02", "Zentrale", 900, 2, ACK, 90, "OK"},
          {"2026/12/16 10:00:00", "", 0, 0, 0, 0, "OK"}},
         "", S::Hervorhebung::KEINE},
        {"an ACK without a period grants nothing",
         {{"2026/12/15 10:00:00", "Taster", 100, 1, TL, 90, "OK"},
          {"2026/12/15 10:00:01", "Zentrale", 900, 3, ACK, 90, "OK"},
          {"2026/12/16 10:00:00", "", 0, 0, 0, 0, "OK"}},
         "", S::Hervorhebung::KEINE},
        // Without an answer the shortest gap between its own alive messages.
        {"a learned period",
         {{"2026/12/15 10:00:00", "Taster", 100, 1, TL, 90, "OK"},
          {"2026/12/15 10:05:00", "Taster", 100, 1, TL, 90, "OK"},
          {"2026/12/15 10:06:00", "Taster", 100, 1, TL, 90, "OK"},
          {"2026/12/15 10:07:30", "", 0, 0, 0, 0, "OK"},
          {"2026/12/15 10:07:31", "", 0, 0, 0, 0, UEBERFAELLIG},
          {"2026/12/15 10:08:00", "Taster", 100, 1, TL, 90, "OK"}},
         "\xC3\xBC" "berf\xC3\xA4llig 10:07", S::Hervorhebung::KEINE},
        {"a granted period before a learned one",
         {{"2026/12/15 10:00:00", "Taster", 100, 1, TL, 90, "OK"},
          {"2026/12/15 10:00:01", "Zentrale", 900, 4, ACK, 90, "OK"},
          {"2026/12/15 10:01:00", "Taster", 100, 1, TL, 90, "OK"},
          {"2026/12/15 10:31:00", "", 0, 0, 0, 0, "OK"},
          {"2026/12/15 10:31:01", "", 0, 0, 0, 0, UEBERFAELLIG}},
         "\xC3\xBC" "berf\xC3\xA4llig 10:31", S::Hervorhebung::AUFFAELLIG},
        {"one alive message heard twice is no period",
         {{"2026/12/15 10:00:00", "Taster", 100, 1, TL, 90, "OK"},
          {"2026/12/15 10:00:01", "Taster", 100, 1, TL, 90, "OK"},
          {"2026/12/16 10:00:00", "", 0, 0, 0, 0, "OK"}},
         "", S::Hervorhebung::KEINE},
        {"a power-on alive message counts as one",
         {{"2026/12/15 10:00:00", "Taster", 100, 1, TL, 90, "OK"},
          {"2026/12/15 10:01:00", "unbekannt", 100, 0, TL, 90, "OK"},
          {"2026/12/15 10:02:31", "", 0, 0, 0, 0, UEBERFAELLIG}},
         "\xC3\xBC" "berf\xC3\xA4llig 10:02", S::Hervorhebung::AUFFAELLIG},
    };
    // Each walk gets its own overview, so the order of the table does not matter.
    for (const Gang& g : gaenge)
        gehen(g);
}

// The summary's counts as the threshold moves, over four records of which "D" is not heard. "A" is
// weak and overdue, "B" has signal 39, "C" has a low battery at 200, and the unknown sender that
// answers "A" has 90.
TEST(UebersichtZustand, ThresholdAndSummaryCounts)
{
    Uebersicht u;
    u.verzeichnis_uebernehmen({{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}});
    u.empfangen(telegramm("2026/12/15 10:00:00", "A", 1, 1, TL, 10));
    // An answer from an address without a record still grants the period, which is what makes "A"
    // overdue at 11:00.
    u.empfangen(telegramm("2026/12/15 10:00:01", "unbekannt", 9, 2, ACK, 90));
    u.empfangen(telegramm("2026/12/15 10:00:02", "B", 2, 1, 1, 39));
    u.empfangen(telegramm("2026/12/15 10:00:03", "C", 3, 0x81, 1, 200));
    u.pruefen(telegramm("2026/12/15 11:00:00", "A", 1, 1, 1, 1).zeit);
    struct Fall {
        // The threshold asked for and the one in force after clamping: 300 becomes 255. At that
        // end 10, 39, 200 and 90 are all below it, so the count of 4 includes the unknown sender;
        // at 40 only 10 and 39 remain.
        int schwelle, gilt;
        const char* zusammenfassung;
    } faelle[] = {
        {11, 11,
         "3 von 4 geh\xC3\xB6rt \xC2\xB7 1 nicht geh\xC3\xB6rt \xC2\xB7 1 low batt \xC2\xB7 0 Pilotton Ausfall \xC2\xB7 "
         "1 Lebendmeldung \xC3\xBC" "berf\xC3\xA4llig \xC2\xB7 1 schwaches Signal \xC2\xB7 1 unbekannter Sender"},
        {0, 0,  // off
         "3 von 4 geh\xC3\xB6rt \xC2\xB7 1 nicht geh\xC3\xB6rt \xC2\xB7 1 low batt \xC2\xB7 0 Pilotton Ausfall \xC2\xB7 "
         "1 Lebendmeldung \xC3\xBC" "berf\xC3\xA4llig \xC2\xB7 0 schwaches Signal \xC2\xB7 1 unbekannter Sender"},
        {300, 255,  // the scale's end; a signal of 255 is not below it
         "3 von 4 geh\xC3\xB6rt \xC2\xB7 1 nicht geh\xC3\xB6rt \xC2\xB7 1 low batt \xC2\xB7 0 Pilotton Ausfall \xC2\xB7 "
         "1 Lebendmeldung \xC3\xBC" "berf\xC3\xA4llig \xC2\xB7 4 schwaches Signal \xC2\xB7 1 unbekannter Sender"},
        {40, 40,
         "3 von 4 geh\xC3\xB6rt \xC2\xB7 1 nicht geh\xC3\xB6rt \xC2\xB7 1 low batt \xC2\xB7 0 Pilotton Ausfall \xC2\xB7 "
         "1 Lebendmeldung \xC3\xBC" "berf\xC3\xA4llig \xC2\xB7 2 schwaches Signal \xC2\xB7 1 unbekannter Sender"},
    };
    // Read before the loop, while the default is still in place; the cases below overwrite it.
    EXPECT_EQ(u.signal_schwelle(), S::SIGNAL_SCHWELLE);
    for (const Fall& f : faelle) {
        // Taken anew for each case. Neighbouring cases have different thresholds, so the counter
        // has to rise each time.
        const uint64_t vorher = u.stand();
        u.set_signal_schwelle(f.schwelle);
        EXPECT_EQ(u.signal_schwelle(), f.gilt);
        EXPECT_GT(u.stand(), vorher) << "the rows' marks follow the threshold";
        // Read without ordnen in between: the summary must follow the threshold at once.
        EXPECT_EQ(u.zusammenfassung(), f.zusammenfassung) << f.schwelle;
    }
    // A check that changes nothing leaves the view alone.
    const uint64_t vorher = u.stand();
    u.pruefen(telegramm("2026/12/15 11:00:01", "A", 1, 1, 1, 1).zeit);
    // The counter tells the views when to redraw, so a check that finds "A" just as overdue as a
    // second ago must not raise it.
    EXPECT_EQ(u.stand(), vorher);
    // A reset forgets the periods: the next alive message starts afresh.
    u.zuruecksetzen();
    u.empfangen(telegramm("2026/12/15 12:00:00", "A", 1, 1, TL, 90));
    // A full day passes without another alive message. With the old grant of 10 minutes "A" would
    // be overdue here; without a period there is no limit.
    u.pruefen(telegramm("2026/12/16 12:00:00", "A", 1, 1, 1, 1).zeit);
    u.ordnen();
    EXPECT_EQ(u.text(0, S::ZUSTAND), "OK");
}

// Rows for unknown senders are limited, so strange transmitters cannot make the table grow without
// end. Beyond the limit a single extra row collects the telegrams.
TEST_F(UebersichtTest, UnknownSendersAreBounded)
{
    const uint32_t mehr = 3;
    // Addresses from 1000 up avoid the directory's 100, 200 and 300, so each is a new sender. The
    // text "t" is no time, which is enough here.
    for (uint32_t a = 0; a < S::UNBEKANNTE_MAX + mehr; ++a)
        u.empfangen(telegramm("t", "unbekannt", 1000 + a, 1, 1, uint8_t(a)));
    // A sender that has its row keeps it once the bound is reached.
    u.empfangen(telegramm("t2", "unbekannt", 1000, 1, 1, 5));
    u.ordnen();
    // Three directory rows, one for each sender within the bound, and the collecting row at the
    // end.
    ASSERT_EQ(u.zeilen(), 3 + S::UNBEKANNTE_MAX + 1);
    // Row 3 is the first unknown sender, address 1000. Its second telegram came after the bound
    // was reached and still went to its own row.
    EXPECT_EQ(u.text(3, S::TELEGRAMME), "2");
    const size_t letzte = u.zeilen() - 1;
    EXPECT_EQ(u.text(letzte, S::NAME), "weitere unbekannte Sender");
    EXPECT_EQ(u.text(letzte, S::ADRESSE), "");
    // Three senders were too many, with one telegram each, so the collecting row counts 3. It has
    // no address because it stands for several.
    EXPECT_EQ(u.text(letzte, S::TELEGRAMME), std::to_string(mehr));
    EXPECT_NE(u.zusammenfassung().find("mehr als 4096 unbekannte Sender"), std::string::npos);

    u.zuruecksetzen();
    // Asked without ordnen on purpose: the number of rows must shrink with the reset itself, or a
    // view would read a row that is gone.
    EXPECT_EQ(u.zeilen(), 3u) << "a view asking at once finds no row that went";
    u.empfangen(telegramm("t", "unbekannt", 1, 1, 1, 1));
    // After the reset an unknown sender gets a row with its address again, so the limit starts
    // over as well.
    EXPECT_EQ(spalte(u, S::ADRESSE), (std::vector<std::string>{"100", "200", "300", "1"}));
}

// Taking over a directory merges: "Flur" is missing from the second list and keeps its row, and
// the repeated "Bad" gets no second one.
TEST_F(UebersichtTest, DirectoryChangesKeepWhatWasHeard)
{
    u.empfangen(telegramm("t1", "Bad", 200, 1, 1, 40));
    u.empfangen(telegramm("t2", "unbekannt", 9, 1, 1, 40));
    u.empfangen(telegramm("t3", "unbekannt", 400, 1, 1, 40));
    // Merged later: a record in between, the same records again, and one the
    // log named "unbekannt" before (its row becomes a directory row).
    u.verzeichnis_uebernehmen({{"Zimmer 1", 100}, {"Neu", 400}, {"Bad", 200}, {"unbekannt", 9}});
    // "Neu" has address 400, which was heard before without a name. Its row starts at 0, and the
    // telegram stays with the unknown sender's row, because names differ and nothing said that one
    // was renamed to the other.
    EXPECT_EQ(spalte(u, S::NAME), (std::vector<std::string>{"Zimmer 1", "Bad", "Flur", "unbekannt", "Neu", "unbekannt"}));
    EXPECT_EQ(spalte(u, S::TELEGRAMME), (std::vector<std::string>{"0", "1", "0", "1", "0", "1"}));
    // Five directory rows now, of which "Bad" and the record named "unbekannt" were heard. Address
    // 400 is the one unknown sender left.
    EXPECT_EQ(u.zusammenfassung(), "2 von 5 geh\xC3\xB6rt \xC2\xB7 3 nicht geh\xC3\xB6rt \xC2\xB7 0 low batt \xC2\xB7 "
                                   "0 Pilotton Ausfall \xC2\xB7 0 Lebendmeldung \xC3\xBC" "berf\xC3\xA4llig \xC2\xB7 "
                                   "0 schwaches Signal \xC2\xB7 1 unbekannter Sender");
}

// verzeichnis_setzen replaces the directory, unlike the merging call, and takes a list of
// renamings. That list is what lets a row keep its counts under a new name.
TEST_F(UebersichtTest, RecordsRenamedOrRemovedInTheProgram)
{
    u.empfangen(telegramm("t1", "unbekannt", 9, 1, 1, 40));
    u.empfangen(telegramm("t2", "unbekannt", 9, 1, 1, 50));
    u.empfangen(telegramm("t3", "Zimmer 1", 100, 1, 1, 60));
    u.empfangen(telegramm("t4", "unbekannt", 8, 1, 1, 70));
    // Compares the rows up to the third bar. The innermost find gives the first bar, and each
    // outer one starts just after it, so "Bad|200|0||" is cut to "Bad|200|0".
    const auto zeigt = [this](const std::vector<std::string>& erwartet) {
        std::vector<std::string> ist;
        for (const std::string& z : zeilen(u))
            ist.push_back(z.substr(0, z.find('|', z.find('|', z.find('|') + 1) + 1)));
        EXPECT_EQ(ist, erwartet);
    };
    // The steps run on one overview, each starting from the rows the one before left, so they
    // cannot be reordered or removed one by one.
    struct Schritt {
        const char* was;
        std::vector<Verzeichniseintrag> verzeichnis;
        std::vector<Umbenennung> umbenannt;
        std::vector<std::string> zeilen;  // name|address|telegrams
        // Senders without a record as the summary should count them. It drops to 0 in the fourth
        // step, where the directory takes in a record "unbekannt" with address 8.
        size_t unbekannte;
    } const schritte[] = {
        {"an unknown sender named: its row takes the name and keeps its counts",
         {{"Zimmer 1", 100}, {"Bad", 200}, {"Flur", 300}, {"Bad", 200}, {"K\xC3\xBC" "che", 9}},
         {{"unbekannt", "K\xC3\xBC" "che", 9}},
         {"Zimmer 1|100|1", "Bad|200|0", "Flur|300|0", "K\xC3\xBC" "che|9|2", "unbekannt|8|1"}, 1},
        {"a record renamed: the same",
         {{"Zimmer 1a", 100}, {"Bad", 200}, {"Flur", 300}, {"Bad", 200}, {"K\xC3\xBC" "che", 9}},
         {{"Zimmer 1", "Zimmer 1a", 100}},
         {"Zimmer 1a|100|1", "Bad|200|0", "Flur|300|0", "K\xC3\xBC" "che|9|2", "unbekannt|8|1"}, 1},
        {"one of two records of a name renamed: the row stays with the other, the new name gets its own",
         {{"Zimmer 1a", 100}, {"Bad", 200}, {"Flur", 300}, {"Dusche", 200}, {"K\xC3\xBC" "che", 9}},
         {{"Bad", "Dusche", 200}},
         {"Zimmer 1a|100|1", "Bad|200|0", "Flur|300|0", "K\xC3\xBC" "che|9|2", "Dusche|200|0", "unbekannt|8|1"}, 1},
        {"a name that has a row already: both stay",
         {{"Zimmer 1a", 100}, {"Bad", 200}, {"Flur", 300}, {"Dusche", 200}, {"K\xC3\xBC" "che", 9}, {"unbekannt", 8}},
         {{"Zimmer 1a", "K\xC3\xBC" "che", 9}},
         {"Zimmer 1a|100|1", "Bad|200|0", "Flur|300|0", "K\xC3\xBC" "che|9|2", "unbekannt|8|1", "Dusche|200|0"}, 0},
        {"removed: a row never heard goes, a heard one stays as an unknown sender's",
         {{"Bad", 200}, {"Flur", 300}, {"K\xC3\xBC" "che", 9}, {"unbekannt", 8}},
         {},
         {"Bad|200|0", "Flur|300|0", "K\xC3\xBC" "che|9|2", "unbekannt|8|1", "Zimmer 1a|100|1"}, 1},
    };
    for (const Schritt& s : schritte) {
        SCOPED_TRACE(s.was);
        u.verzeichnis_setzen(s.verzeichnis, s.umbenannt);
        zeigt(s.zeilen);
        const std::string summe = u.zusammenfassung();
        const std::string sender = s.unbekannte == 1 ? " unbekannter Sender" : " unbekannte Sender";
        // The blank before the number keeps a count such as 11 from passing for 1. The plural also
        // serves for 0.
        EXPECT_NE(summe.find(" " + std::to_string(s.unbekannte) + sender), std::string::npos) << summe;
    }
    // Telegrams find their rows by the new names, unnamed ones the first record of their address.
    u.empfangen(telegramm("t5", "K\xC3\xBC" "che", 9, 1, 1, 80));
    // Address 200 now belongs to "Bad" alone, since "Dusche" was removed, so this unnamed telegram
    // is counted there.
    u.empfangen(telegramm("t6", "unbekannt", 200, 0, 1, 80));
    // No record has address 100 any more. The old row still carries the name "Zimmer 1a" and does
    // not take the unnamed telegram, so a second row for the address appears.
    u.empfangen(telegramm("t7", "unbekannt", 100, 1, 1, 80));
    zeigt({"Bad|200|1", "Flur|300|0", "K\xC3\xBC" "che|9|3", "unbekannt|8|1", "Zimmer 1a|100|1", "unbekannt|100|1"});
    u.ordnen();
    EXPECT_FALSE(u.unbenannt(0));
    // The question is whether a record exists, not what the row is called: row 3 is named
    // "unbekannt" but is in the directory, while row 4 has a real name and no record.
    EXPECT_FALSE(u.unbenannt(3));
    EXPECT_TRUE(u.unbenannt(4));
    EXPECT_TRUE(u.unbenannt(5));
}

// A reset keeps the directory and the chosen order and drops the counts, times, signals, flags and
// unknown senders.
TEST_F(UebersichtTest, ResetClearsEverythingButTheDirectory)
{
    // Leaves something in every column to be cleared: both flags, an alive message and a signal of
    // 40, lower than the one sent after the reset.
    u.empfangen(telegramm("t1", "Bad", 200, 0x90, 160, 40));
    u.empfangen(telegramm("t2", "unbekannt", 9, 1, 1, 40));
    u.sortieren_nach(S::NAME);
    const uint64_t vorher = u.stand();
    u.zuruecksetzen();
    EXPECT_GT(u.stand(), vorher);
    // Sorted by name, so "Bad" is now row 0, which the single cells below rely on.
    EXPECT_EQ(zeilen(u), (std::vector<std::string>{
                             "Bad|200|0||||||nicht geh\xC3\xB6rt|",
                             "Flur|300|0||||||nicht geh\xC3\xB6rt|",
                             "Zimmer 1|100|0||||||nicht geh\xC3\xB6rt|",
                         }));
    EXPECT_EQ(u.sortierspalte(), S::NAME) << "the chosen order stays";
    EXPECT_FALSE(u.markiert(0));
    // Heard again after the reset: a fresh start, not the old minimum.
    u.empfangen(telegramm("2026/12/15 10:00:03", "Bad", 200, 1, 1, 70));
    u.ordnen();
    // A minimum of 40 here would mean that the old telegram had survived.
    EXPECT_EQ(u.text(0, S::SIGNAL_MIN), "70");
    EXPECT_EQ(u.text(0, S::LEBENDMELDUNG), "");
    EXPECT_EQ(u.text(0, S::ZUSTAND), "OK");
    // With one telegram since the reset, the first and the latest time are the same.
    EXPECT_EQ(u.erstes(), "2026/12/15 10:00:03") << "the walk's time span starts again";
    EXPECT_EQ(u.letztes(), "2026/12/15 10:00:03");
}

// First click ascending, second descending. The counts, signals and clocks are chosen so that
// sorting as text or by the clock would give another order than by value or by arrival.
TEST_F(UebersichtTest, SortsByValueAndReversesOnSecondClick)
{
    // Zimmer 1 heard 10 times with signal 9, Flur twice with 80, Bad never; one unknown sender last.
    for (int i = 0; i < 10; ++i)
        u.empfangen(telegramm("2026/12/15 10:00:0" + std::to_string(i), "Zimmer 1", 100, 1, 1, 9));
    // Flur's clock is an hour behind that of "Zimmer 1", yet it was heard later, and the column
    // for the latest telegram must sort it so.
    u.empfangen(telegramm("2026/12/15 09:00:00", "Flur", 300, 1, 1, 80)); // an earlier clock: arrival counts
    u.empfangen(telegramm("2026/12/15 09:00:01", "Flur", 300, 0x80, 1, 80));
    u.empfangen(telegramm("2026/12/15 09:00:02", "unbekannt", 5, 1, 1, 80));

    struct Fall {
        // Column, number of clicks and the names expected from top to bottom. Rows of equal value
        // keep table order in both directions: "Flur" stays before "unbekannt" at signal 80 even
        // when descending, so the second order is not simply the first one reversed.
        int spalte;
        int klicks;
        std::vector<std::string> namen;
    } faelle[] = {
        {S::NAME, 1, {"Bad", "Flur", "Zimmer 1", "unbekannt"}},
        {S::NAME, 2, {"unbekannt", "Zimmer 1", "Flur", "Bad"}},
        {S::TELEGRAMME, 1, {"Bad", "unbekannt", "Flur", "Zimmer 1"}},  // 10 after 2, as numbers
        {S::TELEGRAMME, 2, {"Zimmer 1", "Flur", "unbekannt", "Bad"}},
        {S::ZULETZT, 2, {"unbekannt", "Flur", "Zimmer 1", "Bad"}},
        {S::SIGNAL, 1, {"Bad", "Zimmer 1", "Flur", "unbekannt"}},     // equal values keep table order
        {S::SIGNAL, 2, {"Flur", "unbekannt", "Zimmer 1", "Bad"}},
        {S::ADRESSE, 1, {"unbekannt", "Zimmer 1", "Bad", "Flur"}},
        {S::ZUSTAND, 2, {"Zimmer 1", "Flur", "unbekannt", "Bad"}},  // weak, low batt, OK, not heard
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(S::ueberschrift(f.spalte)) + " x" + std::to_string(f.klicks));
        // Each case clicks on a copy, so the count of clicks starts from the untouched order and u
        // itself stays unsorted.
        Uebersicht v = u;
        for (int k = 0; k < f.klicks; ++k)
            v.sortieren_nach(f.spalte);
        EXPECT_EQ(v.aufsteigend(), f.klicks == 1);
        EXPECT_EQ(spalte(v, S::NAME), f.namen);
    }
    // Another column starts ascending again.
    u.sortieren_nach(S::NAME);
    u.sortieren_nach(S::NAME);
    u.sortieren_nach(S::SIGNAL);
    // The two clicks on the name left the order descending; a change of column must not inherit
    // that.
    EXPECT_TRUE(u.aufsteigend());
}

TEST_F(UebersichtTest, FollowingTelegramsSortsAsASortOfAll)
{
    // Each update re-sorts only the rows that changed; the order must be the
    // one a sort of all rows gives, for every column and direction, and a
    // place not marked as changed shows what it showed before.
    uint32_t zufall = 28;
    // A number from 0 to n - 1 from a linear congruential generator with a fixed start, so a
    // failure can be repeated exactly. The product wraps at 32 bits as unsigned arithmetic does,
    // and the upper half is used because the low bits of such a generator repeat quickly.
    const auto wuerfel = [&zufall](uint32_t n) {
        zufall = zufall * 1103515245u + 12345u;
        return (zufall >> 16) % n;
    };
    int nr = 0;
    for (int spalte = 0; spalte < S::SPALTEN; ++spalte) {
        for (int klicks = 1; klicks <= 2; ++klicks) {
            SCOPED_TRACE(std::string(S::ueberschrift(spalte)) + " x" + std::to_string(klicks));
            // Another column first, so the next click on the tested one is ascending whatever the
            // last pass left behind. The remainder leads from the last column back to column 0.
            u.sortieren_nach((spalte + 1) % S::SPALTEN);
            for (int k = 0; k < klicks; ++k)
                u.sortieren_nach(spalte);
            // The rows before the first round, already ordered, as the base for the comparison of
            // unchanged places.
            std::vector<std::string> vorher = zeilen(u);
            for (int runde = 0; runde < 20; ++runde) {
                // Between 0 and 7 telegrams, so some rounds change nothing and others move several
                // rows at once.
                for (uint32_t t = wuerfel(8); t > 0; --t) {
                    // A quarter of the telegrams come from eight unknown addresses, 1000 to 1007,
                    // and the rest from 100, 200 or 300. New rows therefore turn up in the middle
                    // of a walk.
                    const uint32_t a = wuerfel(4) == 0 ? 1000 + wuerfel(8) : 100 * (1 + wuerfel(3));
                    const uint8_t modus = wuerfel(3) == 0 ? 160 : 1;
                    const uint8_t status = uint8_t(wuerfel(5) == 0 ? 0x81 : wuerfel(5) == 0 ? 0x11 : 1);
                    // The seconds run from 10 to 59, two digits each, and start again; the arrival
                    // order goes on while the shown time jumps back.
                    u.empfangen(telegramm("2026/12/15 10:00:" + std::to_string(10 + ++nr % 50),
                                          a < 1000 ? "Zimmer 1" : "unbekannt", a, status, modus,
                                          uint8_t(wuerfel(100))));
                }
                const std::vector<std::string> jetzt = zeilen(u);
                // A new sender may have added rows, and those have no earlier text to compare
                // with. The marks belong to the ordering done by zeilen just above.
                for (size_t z = 0; z < std::min(vorher.size(), jetzt.size()); ++z)
                    EXPECT_TRUE(u.zeile_geaendert(z) || jetzt[z] == vorher[z]) << "row " << z;
                // The same column and direction, sorted from scratch.
                Uebersicht ganz = u;
                // Leaving the column and coming back forces the copy to sort anew, while u goes on
                // with its own partly updated order.
                ganz.sortieren_nach((spalte + 1) % S::SPALTEN);
                for (int k = 0; k < klicks; ++k)
                    ganz.sortieren_nach(spalte);
                // Stops at the first difference, because later rounds would build on the same
                // wrong order and only repeat it.
                ASSERT_EQ(jetzt, zeilen(ganz)) << "round " << runde;
                vorher = jetzt;
            }
        }
    }
}

// The export is compared byte by byte: UTF-8 mark, semicolons and CRLF, text in quotes, numbers
// and times without. A quote inside a name is doubled, and "=1+1" gets an apostrophe in front so
// that a spreadsheet takes it for text.
TEST_F(UebersichtTest, CsvForAGermanSpreadsheet)
{
    Uebersicht v;
    v.verzeichnis_uebernehmen({{"Zimmer 1", 100}, {"B\xC3\xBCro; \"Nord\"", 200}, {"=1+1", 7}});
    v.empfangen(telegramm("2026/12/15 10:00:01", "Zimmer 1", 100, 0x81, 160, 50));
    v.ordnen();
    // Cells without a value stay empty without quotes, like the times and signals of a participant
    // never heard and its missing hints.
    EXPECT_EQ(uebersicht_csv(v),
              "\xEF\xBB\xBF"
              "\"Name\";\"Adresse\";\"Telegramme\";\"Zuletzt\";\"Lebendmeldung\";\"Signal\";\"Signal min\";"
              "\"Signal max\";\"Zustand\";\"Hinweise\"\r\n"
              "\"Zimmer 1\";100;1;2026-12-15 10:00:01;2026-12-15 10:00:01;50;50;50;\"low batt\";\"low batt 1\xC3\x97\"\r\n"
              "\"B\xC3\xBCro; \"\"Nord\"\"\";200;0;;;;;;\"nicht geh\xC3\xB6rt\";\r\n"
              "\"'=1+1\";7;0;;;;;;\"nicht geh\xC3\xB6rt\";\r\n");
    // The rows in the order shown.
    v.sortieren_nach(S::ADRESSE);
    v.ordnen();
    const std::string csv = uebersicht_csv(v);
    // Address 7 sorts before 100, so the record that came last in the directory now comes first in
    // the file.
    EXPECT_LT(csv.find("\"'=1+1"), csv.find("\"Zimmer 1\";"));
}

// The year in a file name is "20" followed by the years since 2000, cut to 8 bits. 2100 gives 100
// and so "20100"; 1999 gives -1, which is 255 in 8 bits, and so "20255".
TEST(UebersichtDateiname, YearCountsFrom2000LikeTheLog)
{
    struct Fall {
        int jahr, monat, tag;
        const char *anfang, *endung, *name;
    } faelle[] = {
        {2026, 12, 5, "ZEV_teilnehmer_", ".csv", "ZEV_teilnehmer_2026_12_05.csv"},
        {1999, 1, 31, "ZEV_teilnehmer_", ".xlsx", "ZEV_teilnehmer_20255_01_31.xlsx"},
        {2100, 6, 1, "ZEV_bericht_", ".html", "ZEV_bericht_20100_06_01.html"},
    };
    for (const Fall& f : faelle) {
        std::tm t{};
        // The C library counts years from 1900 and months from 0.
        t.tm_year = f.jahr - 1900;
        t.tm_mon = f.monat - 1;
        t.tm_mday = f.tag;
        EXPECT_EQ(uebersicht_dateiname(f.anfang, t, f.endung), f.name);
    }
}

// Includes years on both sides of what 8 bits hold, 2255 and 2256, and one before 2000.
TEST(UebersichtZeitpunkt, TimesAsTheFilesWriteThem)
{
    // The files take the model's times, not the log's text of them, whose
    // year counts from 2000 in 8 bits: every year stays what it is.
    for (const char* iso : {"2026-12-16 00:56:02", "2100-01-02 03:04:05", "2255-12-31 23:59:59",
                            "2256-01-01 00:00:00", "1999-12-31 23:59:59"}) {
        std::tm local{};
        // All six fields must be read, or the comparison below would run on a half-filled time.
        ASSERT_EQ(std::sscanf(iso, "%d-%d-%d %d:%d:%d", &local.tm_year, &local.tm_mon, &local.tm_mday,
                              &local.tm_hour, &local.tm_min, &local.tm_sec),
                  6);
        local.tm_year -= 1900;
        local.tm_mon -= 1;
        // Leaves it to mktime whether summer time applies on that date.
        local.tm_isdst = -1;
        // 999 milliseconds into the second: the fraction must be cut off, since rounding would
        // show the next second.
        const Zeit_ms ms = Zeit_ms(std::mktime(&local)) * 1000 + 999;
        EXPECT_EQ(zeitpunkt_iso(zeitpunkt(ms)), iso);
    }
    EXPECT_EQ(zeitpunkt_deutsch({2026, 12, 16, 0, 56, 2}), "16.12.2026 00:56:02");
}

// Uses the program's global directory, the array teilnehmer and its count tn, so it has to leave
// both as empty as it wants to find them.
TEST(UebersichtVerzeichnis, RecordsAsTheLogNamesThem)
{
    std::memset(teilnehmer, 0, sizeof teilnehmer);
    std::strcpy(teilnehmer[0].name, "B\xFCro");  // Windows-1252
    // The address is put together from the lowest byte up: 64 + 226 * 256 + 1 * 65536 = 123456.
    teilnehmer[0].adr0 = 64;
    teilnehmer[0].adr1 = 226;
    teilnehmer[0].adr2 = 1;
    teilnehmer[0].adr3 = 0;
    std::strcpy(teilnehmer[1].name, "Oben");
    // The top byte alone, at its largest. It must come out as a positive 32-bit value and not
    // spread its sign.
    teilnehmer[1].adr3 = 255;
    // Just the first two entries count; the rest of the array is not read as records.
    tn = 2;
    const std::vector<Verzeichniseintrag> e = verzeichnis_eintraege();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].name, "B\xC3\xBCro");
    EXPECT_EQ(e[0].adresse, 123456u);
    EXPECT_EQ(e[1].adresse, 0xFF000000u);
    // Other tests in this program share these globals and would otherwise see two participants.
    tn = 0;
    std::memset(teilnehmer, 0, sizeof teilnehmer);
}

} // namespace

namespace {

// Rows as "name|best receiver|its signal|signal per receiver...".
std::vector<std::string> empfaenger_zeilen(Uebersicht& u)
{
    u.ordnen();
    std::vector<std::string> out;
    for (size_t z = 0; z < u.zeilen(); ++z) {
        std::string zeile = u.text(z, S::NAME) + "|" + u.text(z, S::BESTER) + "|" + u.text(z, S::SIGNAL_DORT);
        // The columns for the receivers follow the order in which they became known, our own
        // first.
        for (size_t r = 0; r < u.empfaenger().size(); ++r)
            zeile += "|" + u.text(z, S::JE_EMPFAENGER + int(r));
        out.push_back(zeile);
    }
    return out;
}

// With several receivers a row keeps one signal for each, its latest there, and names the one that
// hears the sender best now.
TEST_F(UebersichtTest, ReceiversEachKeepTheirLatestSignalAndTheBestIsNamed)
{
    // Gives our own receiver its name before the others appear; it is the first entry of the list.
    u.empfaenger_benennen("Haus A");
    const struct {
        const char* empfaenger;  // nullptr: our own
        Telegramm t;
        const char* name;  // as the other receiver named it
    } folge[] = {
        {nullptr, telegramm("2026/12/15 10:00:01", "Zimmer 1", 100, 1, 1, 50), nullptr},
        {"Haus B", telegramm("2026/12/15 10:00:02", "unbekannt", 100, 1, 1, 80), "Zimmer 1"},
        // Heard by Haus C only, under a name our directory lacks.
        {"Haus C", telegramm("2026/12/15 10:00:03", "unbekannt", 300, 1, 1, 40), "Flur Nord"},
        // Another receiver's "unbekannt" of a known address is that address's row.
        {"Haus B", telegramm("2026/12/15 10:00:04", "unbekannt", 200, 1, 1, 30), "unbekannt"},
        // The latest signal decides: Haus B now hears Zimmer 1 worse than we do.
        {"Haus B", telegramm("2026/12/15 10:00:05", "unbekannt", 100, 1, 1, 20), "Zimmer 1"},
        // A tie goes to our own receiver.
        {nullptr, telegramm("2026/12/15 10:00:06", "unbekannt", 200, 1, 1, 30), nullptr},
    };
    // Telegrams of our own go through the short overload; those of others bring the name they were
    // given there and the receiver's name.
    for (const auto& f : folge)
        f.empfaenger ? u.empfangen(f.t, f.name, f.empfaenger) : u.empfangen(f.t);
    EXPECT_EQ(u.empfaenger(), (std::vector<std::string>{"Haus A", "Haus B", "Haus C"}));
    EXPECT_EQ(u.spaltenname(S::BESTER), "Bester Empf\xC3\xA4nger");
    EXPECT_EQ(u.spaltenname(S::JE_EMPFAENGER + 1), "Signal Haus B");
    // "Zimmer 1" had 80 at Haus B, but 20 came later, so our 50 wins. "Bad" is a tie at 30. "Flur
    // Nord" shares address 300 with "Flur" but gets its own row, since another receiver's real
    // name is not matched by address alone.
    EXPECT_EQ(empfaenger_zeilen(u), (std::vector<std::string>{
                                        "Zimmer 1|Haus A|50|50|20|",
                                        "Bad|Haus A|30|30|30|",
                                        "Flur|||||",
                                        "Flur Nord|Haus C|40|||40",
                                    }));
    // Heard by any receiver is heard: Bad and Zimmer 1 of the directory, Flur not.
    EXPECT_EQ(u.zusammenfassung().substr(0, 13), "2 von 3 geh\xC3\xB6");
    u.sortieren_nach(S::SIGNAL_DORT);
    // By best signal: none, 30, 40 and 50. A row without one sorts first when ascending.
    EXPECT_EQ(spalte(u, S::NAME), (std::vector<std::string>{"Flur", "Bad", "Flur Nord", "Zimmer 1"}));
    u.sortieren_nach(S::JE_EMPFAENGER + 1);
    // By Haus B's signal: it heard neither "Flur" nor "Flur Nord", which keep their table order,
    // then come 20 and 30.
    EXPECT_EQ(spalte(u, S::NAME), (std::vector<std::string>{"Flur", "Flur Nord", "Zimmer 1", "Bad"}));
    // The receivers stay known after a reset; their signals go.
    u.zuruecksetzen();
    EXPECT_EQ(u.empfaenger().size(), 3u);
    EXPECT_EQ(spalte(u, S::BESTER), (std::vector<std::string>{"", "", ""}));
}

// What another receiver hears is counted, but it does not overrule what we heard ourselves: its
// normal status leaves our low battery standing, while a newer flag of its is shown until we hear
// a normal status, or, if we never heard the sender, until another receiver does.
TEST(UebersichtGefolgt, HeardNotObeyed)
{
    // Each step a telegram of "Taster" (100): by our own receiver (nullptr) or
    // another one, at a time; then, judged at 10:37, its state, its latest
    // telegram's time and its hints.
    struct Schritt {
        const char* empfaenger;
        const char* zeit;
        uint8_t status, modus;
    };
    const uint8_t LOW = 0x81, NORMAL = 1, PILOT = 0x11;
    // In the last case the alive messages at 10:24 and 10:29 come from two receivers and still
    // give a period of 5 minutes, so the limit is 10:36:30 and the check at 10:37 finds it passed.
    // In the case before it, 10:30 stays the latest alive message and the limit is 10:37:30.
    const struct {
        const char* fall;
        std::vector<Schritt> folge;
        const char* zustand;
        const char* zuletzt;
        const char* hinweise;
    } faelle[] = {
        {"another's normal status leaves our low battery",
         {{nullptr, "2026/12/15 10:00:00", LOW, 1}, {"Haus B", "2026/12/15 10:00:05", NORMAL, 1}},
         "low batt", "2026/12/15 10:00:05", "low batt 1\xC3\x97"},
        {"our own normal status clears it",
         {{nullptr, "2026/12/15 10:00:00", LOW, 1}, {nullptr, "2026/12/15 10:00:05", NORMAL, 1}},
         "OK", "2026/12/15 10:00:05", "low batt 1\xC3\x97"},
        {"another's flag after ours is shown",
         {{nullptr, "2026/12/15 10:00:00", NORMAL, 1}, {"Haus B", "2026/12/15 10:00:05", PILOT, 1}},
         "Pilotton Ausfall", "2026/12/15 10:00:05", "Pilotton Ausfall 1\xC3\x97"},
        {"until we hear it otherwise",
         {{nullptr, "2026/12/15 10:00:00", NORMAL, 1}, {"Haus B", "2026/12/15 10:00:05", LOW, 1},
          {nullptr, "2026/12/15 10:00:09", NORMAL, 1}},
         "OK", "2026/12/15 10:00:09", "low batt 1\xC3\x97"},
        {"or it does",
         {{"Haus B", "2026/12/15 10:00:05", LOW, 1}, {"Haus C", "2026/12/15 10:00:07", NORMAL, 1}},
         "OK", "2026/12/15 10:00:07", "low batt 1\xC3\x97"},
        // Late, after an outage: counted, but older than what we know.
        {"another's older flag is a hint only",
         {{nullptr, "2026/12/15 10:00:09", NORMAL, 1}, {"Haus B", "2026/12/15 09:58:00", LOW, 1}},
         "OK", "2026/12/15 10:00:09", "low batt 1\xC3\x97"},
        {"another's older telegram keeps the latest",
         {{"Haus B", "2026/12/15 10:00:09", NORMAL, 1}, {"Haus C", "2026/12/15 09:58:00", LOW, 1}},
         "OK", "2026/12/15 10:00:09", "low batt 1\xC3\x97"},
        // Alive messages every 5 minutes: overdue after 7.5 without one.
        {"alive messages heard by all",
         {{nullptr, "2026/12/15 10:20:00", NORMAL, TL}, {"Haus B", "2026/12/15 10:25:00", NORMAL, TL},
          {nullptr, "2026/12/15 10:35:00", NORMAL, TL}},
         "OK", "2026/12/15 10:35:00", ""},
        {"an older alive message of another's does not make it overdue",
         {{nullptr, "2026/12/15 10:25:00", NORMAL, TL}, {nullptr, "2026/12/15 10:30:00", NORMAL, TL},
          {"Haus B", "2026/12/15 10:20:00", NORMAL, TL}},
         "OK", "2026/12/15 10:30:00", ""},
        {"overdue all the same when nobody hears one",
         {{nullptr, "2026/12/15 10:24:00", NORMAL, TL}, {"Haus B", "2026/12/15 10:29:00", NORMAL, TL},
          {nullptr, "2026/12/15 10:31:00", NORMAL, 1}},
         UEBERFAELLIG, "2026/12/15 10:31:00", "\xC3\xBC" "berf\xC3\xA4llig 10:36"},
    };
    for (const auto& f : faelle) {
        Uebersicht u;
        u.verzeichnis_uebernehmen({{"Taster", 100}});
        for (const Schritt& s : f.folge) {
            // Built without a name when another receiver heard it; the name travels beside it in
            // the call below.
            const Telegramm t = telegramm(s.zeit, s.empfaenger ? "unbekannt" : "Taster", 100, s.status, s.modus, 90);
            s.empfaenger ? u.empfangen(t, "Taster", s.empfaenger) : u.empfangen(t);
        }
        u.pruefen(telegramm("2026/12/15 10:37:00", "Taster", 100, 1, 1, 90).zeit);
        u.ordnen();
        EXPECT_EQ(u.text(0, S::ZUSTAND), f.zustand) << f.fall;
        EXPECT_EQ(u.text(0, S::ZULETZT), f.zuletzt) << f.fall;
        EXPECT_EQ(u.text(0, S::HINWEISE), f.hinweise) << f.fall;
        // A telegram counts even if it arrived late and changed neither state nor time.
        EXPECT_EQ(u.text(0, S::TELEGRAMME), std::to_string(f.folge.size())) << f.fall;
    }
}

// The parts the broker adds at the end of the summary: messages turned away, telegrams dated in
// the future and telegrams missing from the numbering.
TEST_F(UebersichtTest, RejectedBrokerMessagesAreCountedInTheSummary)
{
    u.verbindung_setzen("Broker verbunden");
    const uint64_t vorher = u.stand();
    // A count of zero is left out altogether, not shown as 0.
    EXPECT_EQ(u.zusammenfassung().find("abgewiesen"), std::string::npos);
    // The singular where there is one.
    const struct {
        uint64_t anzahl;
        const char* ende;
    } faelle[] = {
        {1, "Broker verbunden \xC2\xB7 1 Nachricht abgewiesen"},
        {3, "Broker verbunden \xC2\xB7 3 Nachrichten abgewiesen"},
        {21, "Broker verbunden \xC2\xB7 21 Nachrichten abgewiesen"},
    };
    for (const auto& f : faelle) {
        // Sets a total, it does not add: after 1 and 3 the third case reads 21, not 25.
        u.abgewiesen_setzen(f.anzahl);
        const std::string s = u.zusammenfassung();
        const std::string ende = f.ende;
        // Compares the end of the line. The smaller of the two lengths keeps the start from
        // wrapping below zero if the summary were shorter than expected.
        EXPECT_EQ(s.substr(s.size() - std::min(s.size(), ende.size())), ende);
    }
    EXPECT_GT(u.stand(), vorher);
    // The last case left 21; the cases below expect 3 in front of their own parts.
    u.abgewiesen_setzen(3);
    // What the followed receivers' numbering and clocks tell.
    const struct {
        uint64_t zukunft, fehlend;
        const char* ende;
    } gefolgte[] = {
        {1, 0, "abgewiesen \xC2\xB7 1 Telegramm aus der Zukunft abgewiesen"},
        {2, 1, "abgewiesen \xC2\xB7 2 Telegramme aus der Zukunft abgewiesen \xC2\xB7 1 gefolgtes Telegramm fehlt"},
        {0, 1957, "abgewiesen \xC2\xB7 1957 gefolgte Telegramme fehlen"},
        {0, 0, "3 Nachrichten abgewiesen"},
    };
    for (const auto& f : gefolgte) {
        const uint64_t stand = u.stand();
        // Both totals are replaced at once. Going back to 0 takes a part out of the line again,
        // and that too is a change the views must follow.
        u.folgen_zaehlen(f.zukunft, f.fehlend);
        EXPECT_GT(u.stand(), stand);
        const std::string z = u.zusammenfassung();
        const std::string ende = f.ende;
        EXPECT_EQ(z.substr(z.size() - std::min(z.size(), ende.size())), ende);
    }
}

} // namespace
