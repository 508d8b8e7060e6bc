/*
 * Writes journal entries to a real SQLite store in a folder of its own and checks what a later run
 * reads back. A test opens the store, writes batches, closes it by dropping the pointer and opens
 * it again under another run name; walk() turns the telegrams that come back into comparable text.
 * Some tests spoil or alter the file in between, or read it with plain SQLite calls, so the layout
 * on disk is checked too. A store has to be closed before its file is opened again or changed from
 * outside, as a second writer is turned away.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "archiv/archiv.h"
#include "overview/uebersicht.h"
#include "overview/wiederherstellen.h"
#include "tests/common/test_files.h"
#include "tests/overview/telegramm_fall.h"

namespace fs = std::filesystem;

namespace {

// A folder for one test and the store's path in it. Declare it before the archives opened from it:
// locals are destroyed in reverse order, so the archives close their file before the folder is
// deleted.
struct Ordner {
    fs::path pfad = neuer_ordner("zevarchiv-");
    // Built from pfad, which has to stay declared above it: members are initialised in the order
    // of their declaration.
    fs::path datei = pfad / "ZEV_archiv_x.sqlite";
    ~Ordner()
    {
        // With an error code the removal reports failure without throwing; an exception leaving a
        // destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(pfad, ec);
    }
    std::unique_ptr<Archiv> oeffnen(const std::string& lauf = "lauf1", const std::string& standort = "/standort/A")
    {
        return Archiv::oeffnen(datei, standort, lauf);
    }
    std::vector<std::string> inhalt() const
    {
        std::vector<std::string> namen;
        for (const auto& e : fs::directory_iterator(pfad))
            namen.push_back(e.path().filename().u8string());
        // A directory is listed in no fixed order, so the names are sorted to make the result
        // repeatable.
        std::sort(namen.begin(), namen.end());
        return namen;
    }
};

// "time|address|status|signal|name|receiver" of each telegram since the last reset.
std::vector<std::string> walk(Archiv& a)
{
    std::vector<std::string> out;
    a.wiedergeben([&](const ArchivTelegramm& t) {
        // substr(11) cuts the date and the space: "2026/12/15 10:00:01" becomes "10:00:01". The
        // milliseconds are not padded, so 250 gives ".250" and 0 gives ".0", and expected texts
        // have to be written that way.
        out.push_back(zeitstempel_text(t.t.zeit).substr(11) + "." + std::to_string(t.t.ms) + "|" +
                      std::to_string(t.t.adresse) + "|" + std::to_string(t.t.status) + "|" + std::to_string(t.t.rssi) +
                      "|" + t.name + "|" + t.empfaenger);
    });
    return out;
}

// A telegram this receiver heard itself. The day is fixed, so a test gives just the time; ms is
// set afterwards, as the time text has whole seconds.
Journal::Eintrag eigen(const std::string& zeit, const char* name, uint32_t adresse, uint8_t rssi, uint16_t ms = 0)
{
    Telegramm t = telegramm("2026/12/15 " + zeit, name, adresse, 1, 1, rssi);
    t.ms = ms;
    return Journal::Eintrag(t);
}

// A telegram that came from another receiver, "Haus B". The telegram itself says "unbekannt" and
// the real name is handed over beside it, so a test can tell which of the two was kept.
Journal::Eintrag fremd(const std::string& zeit, const char* name, uint32_t adresse, uint8_t rssi, uint64_t nr)
{
    return Journal::Eintrag(
        FremdesTelegramm{telegramm("2026/12/15 " + zeit, "unbekannt", adresse, 1, 1, rssi), name, "Haus B", "b1", nr});
}

// Changes the file without the archive knowing; SQLite creates it if it is missing. A failing
// ASSERT leaves just this helper and not the calling test, which then runs on with the statement
// not executed.
void sql(const fs::path& datei, const std::string& befehl)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(datei.u8string().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, befehl.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(Archiv, KeepsTheWalkSinceTheLastResetAcrossRuns)
{
    Ordner o;
    {
        auto a = o.oeffnen();
        ASSERT_TRUE(a);
        // One batch with four telegrams, a reset and a log record. The telegram at 10:00:00 lies
        // before the reset, so the walk begins at 10:00:01; the log record is no telegram and does
        // not appear in it.
        a->schreiben({eigen("10:00:00", "Bad", 200, 10), Journal::Eintrag(Ruecksetzung{1}),
                      eigen("10:00:01", "Bad", 200, 11, 250), Journal::Eintrag(LogRecord{"verbunden", "", "", ""}),
                      fremd("10:00:02", "Flur", 300, 12, 1), eigen("10:00:03", "unbekannt", 9, 13)});
    }
    auto a = o.oeffnen("lauf2");
    ASSERT_TRUE(a);
    // "unbekannt" comes back as an empty name, and the receiver is filled in just for the telegram
    // from "Haus B".
    EXPECT_EQ(walk(*a), (std::vector<std::string>{"10:00:01.250|200|1|11|Bad|", "10:00:02.0|300|1|12|Flur|Haus B",
                                                  "10:00:03.0|9|1|13||"}));
    // A reset in the second run keeps what was, and the walk starts after it.
    a->schreiben({Journal::Eintrag(Ruecksetzung{2}), eigen("11:00:00", "Bad", 200, 20)});
    EXPECT_EQ(walk(*a), (std::vector<std::string>{"11:00:00.0|200|1|20|Bad|"}));
    // Destroys the archive and so closes the file for the reader below; this is the pointer's
    // reset, not one of the walk.
    a.reset();
    // Read by a reader this project did not write: every run and telegram is there.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(o.datei.u8string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT (SELECT count(*) FROM telegramme), (SELECT count(*) FROM ruecksetzungen), "
                                     "(SELECT group_concat(name) FROM laeufe WHERE empfaenger = 0), "
                                     "(SELECT pfad FROM standort)",
                                 -1, &s, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    // Four telegrams from the first batch and one from the second. The one before the first reset
    // is still counted: a reset is a row of its own that hides older telegrams from the walk
    // without deleting them.
    EXPECT_EQ(sqlite3_column_int(s, 0), 5);
    EXPECT_EQ(sqlite3_column_int(s, 1), 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 2))), "lauf1,lauf2");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 3))), "/standort/A");
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// Gives the same telegrams to a live overview and to the store, rebuilds a second overview from
// the store and compares both cell by cell. The live one is the measure, so no expected cell texts
// are kept here.
TEST(Archiv, TheOverviewComesBackAsItWasCounted)
{
    const std::vector<Verzeichniseintrag> verzeichnis = {{"Bad", 200}, {"Zimmer 1", 100}};
    Ordner o;
    Uebersicht live;
    // Both overviews take the same directory before their first telegram, so that a difference
    // between them can come only from the way through the store.
    live.verzeichnis_uebernehmen(verzeichnis);
    std::vector<Journal::Eintrag> eintraege;
    // The order is that of arrival, not of time: 10:00:09 stands before 10:00:07. Address 200 is
    // heard by both receivers, and 4242 and 777 are not in the directory, so participants outside
    // it are compared as well.
    const std::vector<Journal::Eintrag> telegramme = {
        eigen("10:00:00", "Bad", 200, 90), eigen("10:00:05", "Bad", 200, 30), fremd("10:00:06", "Bad", 200, 70, 1),
        // An alive message and the central unit's ACK granting it 10 minutes.
        Journal::Eintrag(telegramm("2026/12/15 10:00:09", "Zimmer 1", 100, 1, TASTER_LEBENDMELDUNG, 80)),
        Journal::Eintrag(telegramm("2026/12/15 10:00:09", "unbekannt", 100, 2, ACK_LEBENDMELDUNG, 80)),
        eigen("10:00:07", "unbekannt", 4242, 50), fremd("10:00:08", "Nachz\xC3\xBCgler", 777, 60, 2)};
    for (const Journal::Eintrag& e : telegramme) {
        if (const Telegramm* t = std::get_if<Telegramm>(&e))
            live.empfangen(*t);
        else {
            // The list holds just the two kinds of telegram; any other kind of entry added to it
            // would make std::get throw here.
            const FremdesTelegramm& f = std::get<FremdesTelegramm>(e);
            live.empfangen(f.t, f.name, f.empfaenger);
        }
    }
    {
        auto a = o.oeffnen();
        a->schreiben(telegramme);
    }
    // Started again a minute later, and a day later: by then the alive message is overdue.
    const time_t gesendet = telegramm("2026/12/15 10:00:09", "Bad", 200, 1, 1, 1).zeit;
    for (const time_t jetzt : {gesendet + 60, gesendet + 86400}) {
        SCOPED_TRACE(jetzt - gesendet);
        auto a = o.oeffnen("lauf2");
        Uebersicht neu;
        neu.verzeichnis_uebernehmen(verzeichnis);
        ASSERT_TRUE(uebersicht_wiederherstellen(*a, neu, jetzt));
        // The live overview lasts through both passes and has to be brought to the same moment by
        // hand; the rebuilt one was given jetzt when it was restored.
        live.pruefen(jetzt);
        live.ordnen();
        neu.ordnen();
        // Must hold before the loop, which reads both overviews with the same row index.
        ASSERT_EQ(neu.zeilen(), live.zeilen());
        for (size_t z = 0; z < live.zeilen(); ++z)
            for (int s = 0; s < Uebersicht::JE_EMPFAENGER; ++s)
                EXPECT_EQ(neu.text(z, s), live.text(z, s)) << "row " << z << " column " << s;
        EXPECT_EQ(neu.zusammenfassung(), live.zusammenfassung());
        bool ueberfaellig = false;
        // The search leaves out the first letter, so the word is found with a capital or a small
        // one.
        for (size_t z = 0; z < neu.zeilen(); ++z)
            ueberfaellig |= neu.text(z, Uebersicht::ZUSTAND).find("berf\xC3\xA4llig") != std::string::npos;
        // 1.5 times 10 minutes are 900 seconds: after 60 seconds nothing may be overdue, after
        // 86400 something must be.
        EXPECT_EQ(ueberfaellig, jetzt > gesendet + 900) << "overdue after 1.5 periods of 10 minutes";
    }
}

// Whatever spoiled the file, the outcome has to be the same: a working, empty store under the
// usual name, the old file kept beside it under another, and one line on stderr that gives the
// reason.
TEST(Archiv, AStoreThatCannotBeUsedIsMovedAsideAndANewOneBegun)
{
    struct Fall {
        const char* was;
        std::function<void(Ordner&)> verderben;
        const char* grund;
    } faelle[] = {
        {"garbage", [](Ordner& o) { std::ofstream(o.datei, std::ios::binary) << std::string(70000, 'x'); },
         "nicht zu gebrauchen"},
        {"truncated",
         [](Ordner& o) {
             {
                 // Lives in an inner block, so the store is closed before the file is cut.
                 auto a = o.oeffnen();
                 std::vector<Journal::Eintrag> viele;
                 // Enough rows, spread over addresses 200 to 699, that half of the file is a real
                 // loss. The cast makes the signal wrap: 256 becomes 0.
                 for (int i = 0; i < 20000; ++i)
                     viele.push_back(eigen("10:00:00", "Bad", uint32_t(200 + i % 500), uint8_t(i)));
                 a->schreiben(viele);
                 a->sichern();
             }
             // The first half stays as it was, so the damage does not show in the first bytes of
             // the file, unlike in the garbage case.
             fs::resize_file(o.datei, fs::file_size(o.datei) / 2);
         },
         "nicht zu gebrauchen"},
        {"a newer version", [](Ordner& o) {
             { o.oeffnen(); }
             // The temporary archive above is destroyed at once and leaves a complete store; just
             // its version is then one higher than this program knows.
             sql(o.datei, "PRAGMA user_version=" + std::to_string(ARCHIV_VERSION + 1));
         },
         "neueren Version"},
        {"another site's", [](Ordner& o) { Archiv::oeffnen(o.datei, "/standort/B", "lauf0"); }, "vom Standort /standort/B"},
        {"another program's database", [](Ordner& o) { sql(o.datei, "CREATE TABLE t(x)"); }, "keine Datenbank dieses"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Ordner o;
        f.verderben(o);
        // Starts after the file was spoiled, so that messages from preparing the case are not
        // counted.
        testing::internal::CaptureStderr();
        auto a = o.oeffnen();
        const std::string meldung = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(a) << meldung;
        EXPECT_NE(meldung.find(f.grund), std::string::npos) << meldung;
        // One line break means one message: the user is told once, not once for each step that
        // failed.
        EXPECT_EQ(std::count(meldung.begin(), meldung.end(), '\n'), 1) << meldung;
        // The broken one lies beside the new one, which takes the walk from here.
        const std::vector<std::string> inhalt = o.inhalt();
        EXPECT_TRUE(std::any_of(inhalt.begin(), inhalt.end(),
                                [](const std::string& n) { return n.find(".sqlite.beiseite_") != std::string::npos; }))
            << ::testing::PrintToString(inhalt);
        // Telegrams written before the truncation must not turn up here: nothing is carried over
        // from the file moved aside.
        EXPECT_TRUE(walk(*a).empty());
        a->schreiben({eigen("12:00:00", "Bad", 200, 1)});
        EXPECT_EQ(walk(*a).size(), 1u);
    }
}

TEST(Archiv, OneWriterOnly)
{
    Ordner o;
    auto erster = o.oeffnen();
    ASSERT_TRUE(erster);
    testing::internal::CaptureStderr();
    // Comes from the same process, so the lock has to work between two archive objects and not
    // just between two programs.
    auto zweiter = o.oeffnen("lauf2");
    const std::string meldung = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(zweiter);
    EXPECT_NE(meldung.find("schreibt schon ein anderes Programm"), std::string::npos) << meldung;
    // The first one is untouched and writes on; nothing was moved aside.
    erster->schreiben({eigen("10:00:00", "Bad", 200, 1)});
    EXPECT_EQ(walk(*erster).size(), 1u);
    EXPECT_EQ(o.inhalt().size(), 2u) << ::testing::PrintToString(o.inhalt()) << " (the store and its log)";
}

#ifndef _WIN32
// Runs the store into a file size limit and checks that a call to schreiben() is kept whole or not
// at all, and that the failure is reported a single time.
TEST(Archiv, AFullDiskIsToldOnceAndLeavesWholeBatches)
{
    Ordner o;
    auto a = o.oeffnen();
    ASSERT_TRUE(a);
    std::vector<Journal::Eintrag> stapel;
    for (int i = 0; i < 50; ++i)
        stapel.push_back(eigen("10:00:00", "Bad", 200, uint8_t(i)));
    // Written before the limit is set, so there is a batch that has to survive.
    a->schreiben(stapel);
    testing::internal::CaptureStderr();
    {
        std::error_code ec;
        // The larger of the store and its log plus 20000 bytes leaves a little room before writing
        // fails. The += works on a temporary copy of the path; o.datei stays as it is.
        DateiGrenze grenze(std::max(fs::file_size(o.datei), fs::file_size(fs::path(o.datei) += "-wal", ec)) + 20000);
        for (int i = 0; i < 40; ++i)
            a->schreiben(stapel);
        a->sichern();
    }
    const std::string meldung = testing::internal::GetCapturedStderr();
    // Many of the 40 calls may fail, yet there must be one line in all, or a full disk would flood
    // the log.
    EXPECT_EQ(std::count(meldung.begin(), meldung.end(), '\n'), 1) << meldung;
    EXPECT_NE(meldung.find("kann den Speicher"), std::string::npos) << meldung;
    a.reset();
    auto danach = o.oeffnen("lauf2");
    ASSERT_TRUE(danach);
    const size_t n = walk(*danach).size();
    // A batch has 50 telegrams: 50 or 1250 rows are whole batches, 1260 would mean that one was
    // cut.
    EXPECT_EQ(n % stapel.size(), 0u) << n << " rows: a batch was cut";
    EXPECT_GE(n, stapel.size());
    // All 41 batches would give 2050 rows. Fewer prove that the limit was really reached; without
    // this check the test could pass with nothing lost.
    EXPECT_LT(n, 41 * stapel.size());
}
#endif

} // namespace

// Fills in the text fields with umlauts, quotation marks and a euro sign, to see that UTF-8
// survives the way to the file and back.
TEST(Archiv, InspectionsAndTheirHandVerdictsAreKeptAcrossRuns)
{
    Ordner o;
    Pruefdaten erste;
    erste.objekt_name = "Haus Lindenhof";
    erste.objekt_adresse = "M\xC3\xBChlenweg 3, 12345 Gr\xC3\xBCntal";
    erste.auftraggeber = "Tr\xC3\xA4ger \xE2\x80\x9E" "Sonnenschein\xE2\x80\x9C e.V.";
    // The literal is split because a hex escape takes in all hex digits that follow: unsplit, the
    // "fe" of "fer" would be read as part of \xBC.
    erste.pruefer_name = "J\xC3\xBCrgen Pr\xC3\xBC" "fer";
    erste.pruefer_firma = "Funk & Ruf GmbH";
    erste.pruefer_qualifikation = "Elektrofachkraft, 5 \xE2\x82\xAC Aufschlag";
    erste.art = "wiederkehrende Pr\xC3\xBC" "fung";
    erste.grundlage = "Wartungsvertrag 2026/7";
    erste.naechste = "2027-04-03";
    erste.beginn_ms = 1000;
    {
        auto a = o.oeffnen();
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->pruefungen().empty());
        // The second argument is the verdict for the inspection that ends when this one begins.
        // None came before, so it is empty.
        const int64_t id = a->pruefung_beginnen(erste, "");
        ASSERT_GT(id, 0);
        EXPECT_TRUE(a->handurteil_schreiben(id, {"Zimmer M\xC3\xBCller", 7, Urteil::MANGEL, "Taster defekt, ersetzt", 1500}));
        EXPECT_TRUE(a->handurteil_schreiben(id, {"Flur", 8, Urteil::NICHT_GEPRUEFT, "Raum nicht zug\xC3\xA4nglich", 1600}));
    }
    auto a = o.oeffnen("lauf2");
    ASSERT_TRUE(a);
    std::vector<Pruefungseintrag> liste = a->pruefungen();
    ASSERT_EQ(liste.size(), 1u);
    const Pruefdaten& d = liste[0].daten;
    // The first pair fixes the element type; the bare braces after it are converted to the same
    // pair of strings.
    for (const auto& [ist, soll] : {std::pair{d.objekt_name, erste.objekt_name}, {d.objekt_adresse, erste.objekt_adresse},
                                    {d.auftraggeber, erste.auftraggeber}, {d.pruefer_name, erste.pruefer_name},
                                    {d.pruefer_firma, erste.pruefer_firma},
                                    {d.pruefer_qualifikation, erste.pruefer_qualifikation}, {d.art, erste.art},
                                    {d.grundlage, erste.grundlage}, {d.naechste, erste.naechste}})
        EXPECT_EQ(ist, soll);
    EXPECT_EQ(d.beginn_ms, 1000);
    EXPECT_EQ(d.ende_ms, 0) << "still running";
    EXPECT_EQ(liste[0].urteil, "");
    // The verdicts are found by the id taken from the list, as a new run has to do it. They come
    // back in the order they were written.
    const std::vector<Handurteil> hand = a->handurteile(liste[0].id);
    ASSERT_EQ(hand.size(), 2u);
    EXPECT_EQ(hand[0].name, "Zimmer M\xC3\xBCller");
    EXPECT_EQ(hand[0].adresse, 7u);
    EXPECT_EQ(hand[0].urteil, Urteil::MANGEL);
    EXPECT_EQ(hand[0].bemerkung, "Taster defekt, ersetzt");
    EXPECT_EQ(hand[0].zeit_ms, 1500);
    EXPECT_EQ(hand[1].urteil, Urteil::NICHT_GEPRUEFT);

    // The next one ends it with its verdict; its hand verdicts start empty.
    Pruefdaten zweite = erste;
    // The start of the new inspection becomes the end of the one before it, so 5000 is expected
    // there as ende_ms.
    zweite.beginn_ms = 5000;
    const int64_t neu = a->pruefung_beginnen(zweite, "nicht bestanden");
    EXPECT_TRUE(a->handurteile(neu).empty());
    // From here on d must not be used: it refers to an element of the list that is replaced by
    // this assignment.
    liste = a->pruefungen();
    ASSERT_EQ(liste.size(), 2u);
    EXPECT_EQ(liste[0].daten.ende_ms, 5000);
    EXPECT_EQ(liste[0].urteil, "nicht bestanden");
    EXPECT_EQ(liste[1].daten.ende_ms, 0);
    a.reset();

    // Read by a reader this project did not write.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(o.datei.u8string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    // The file holds the verdicts as words such as "mangel", not as numbers of the enum, so they
    // can be read without this program.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT (SELECT group_concat(urteil || ':' || bemerkung, '|') FROM handurteile), "
                                     "(SELECT pruefer_qualifikation FROM pruefungen WHERE id = 1)",
                                 -1, &s, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))),
              "mangel:Taster defekt, ersetzt|nicht_geprueft:Raum nicht zug\xC3\xA4nglich");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))), erste.pruefer_qualifikation);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// Makes a store of the old layout out of a current one by taking away what the old one lacked,
// then lets a normal opening upgrade it.
TEST(Archiv, AStoreOfTheFirstLayoutIsUpgradedAndKeepsItsWalk)
{
    Ordner o;
    {
        auto a = o.oeffnen();
        a->schreiben({eigen("10:00:00", "Bad", 200, 10), Journal::Eintrag(Ruecksetzung{1}),
                      eigen("10:00:01", "Bad", 200, 11)});
    }
    // What the first layout had: the same tables without the inspections.
    sql(o.datei, "DROP TABLE pruefungen; DROP TABLE handurteile; PRAGMA user_version=1");
    testing::internal::CaptureStderr();
    auto a = o.oeffnen("lauf2");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "upgraded, not moved aside";
    ASSERT_TRUE(a);
    // The telegram before the reset stays hidden, so the resets were kept in the upgrade along
    // with the telegrams.
    EXPECT_EQ(walk(*a), (std::vector<std::string>{"10:00:01.0|200|1|11|Bad|"}));
    Pruefdaten d;
    d.beginn_ms = 7;
    const int64_t id = a->pruefung_beginnen(d, "");
    EXPECT_GT(id, 0);
    EXPECT_TRUE(a->handurteil_schreiben(id, {"Bad", 200, Urteil::BESTANDEN, "", 8}));
    a.reset();
    // A third run shows that the upgrade lasts: the inspection would be gone if its tables were
    // made anew at each start.
    a = o.oeffnen("lauf3");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->pruefungen().size(), 1u);
    EXPECT_EQ(a->handurteile(id).size(), 1u);
    a.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(o.datei.u8string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    // The number must have risen from 1 in the file itself, as it tells the next start which
    // layout it finds.
    EXPECT_EQ(sqlite3_column_int(s, 0), ARCHIV_VERSION);
    sqlite3_finalize(s);
    sqlite3_close(db);
}
