/*
 * Checks the outbox that a journal writes beside its CSV file, and the reader that takes messages
 * from it. A line is a letter for the kind, JSON text and CR LF; with each message the reader
 * gives the byte offset behind it. Such an offset is where reading can go back to and what the
 * pointer stores as acknowledged. Some tests build outboxes byte by byte, others let a Journal
 * write them and end it before they read. The rest covers which outboxes are still open and what
 * is deleted with an old journal.
 */
#include "broker/ausgang.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "tests/common/test_files.h"

namespace {

namespace fs = std::filesystem;

// Binary, so that CR LF stays two bytes on Windows too and the offsets hold. The temporary stream
// closes at the end of the statement, so a reader finds the bytes at once.
void anhaengen(const std::string& pfad, const std::string& bytes)
{
    std::ofstream(pfad, std::ios::binary | std::ios::app) << bytes;
}

// Waits with a generous bound; the machine may be busy.
template <class Cond>
bool warte_bis(Cond cond)
{
    // At most 1000 pauses of 10 ms, about ten seconds. The condition is asked repeatedly and once
    // more at the end, so it must not change anything itself.
    for (int i = 0; i < 1000 && !cond(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return cond();
}

// Reads until nothing whole is left and gives kind, JSON, "@" and end offset in one string, so one
// comparison covers all three.
std::vector<std::string> alle(AusgangLeser& leser)
{
    std::vector<std::string> zeilen;
    AusgangNachricht n;
    while (leser.naechste(n))
        zeilen.push_back(std::string(1, n.art) + n.json + "@" + std::to_string(n.ende));
    return zeilen;
}

TEST(AusgangLeser, WholeLinesOnlyAsTheFileGrows)
{
    TempOrdner ordner;
    const std::string pfad = ordner / "a.mqtt";
    // The first line has 9 characters and CR LF and ends at 11. The second breaks off in the
    // middle: it must be held back, but not lost.
    anhaengen(pfad, "T{\"nr\":1}\r\nT{\"nr\"");
    AusgangLeser leser;
    ASSERT_TRUE(leser.oeffnen(pfad, 0));
    EXPECT_EQ(alle(leser), (std::vector<std::string>{"T{\"nr\":1}@11"}));
    // The writer finishes the line: it comes whole.
    anhaengen(pfad, ":2}\r\nE{}\r\n");
    // The second line takes 11 bytes as well and ends at 22; "E{}" with CR LF takes 5 and ends at
    // 27.
    EXPECT_EQ(alle(leser), (std::vector<std::string>{"T{\"nr\":2}@22", "E{}@27"}));
    // After a lost connection it reads again from the oldest unacknowledged.
    leser.zurueck(11);
    EXPECT_EQ(alle(leser), (std::vector<std::string>{"T{\"nr\":2}@22", "E{}@27"}));
}

TEST(AusgangLeser, SkipsWhatIsNotOurs)
{
    TempOrdner ordner;
    const std::string pfad = ordner / "a.mqtt";
    // Begins with a valid kind, so its length alone is the reason to skip it.
    const std::string lang = "T" + std::string(AUSGANG_ZEILE_MAX + 10000, 'x');
    anhaengen(pfad, "X{}\r\n\r\n" + lang + "\r\nT{}\r\n");
    AusgangLeser leser;
    ASSERT_TRUE(leser.oeffnen(pfad, 0));
    const uint64_t ende = fs::file_size(pfad);
    // Skipped lines count in the offset, so the one message ends where the file ends. Otherwise an
    // acknowledged offset would point to the wrong place.
    EXPECT_EQ(alle(leser), (std::vector<std::string>{"T{}@" + std::to_string(ende)}));
}

TEST(Ausgang, CompanionOfTheJournalNumbersTelegramsInOrder)
{
    TempOrdner ordner;
    const std::string name = "ZEV_journal_2026_12_15_140709.csv";
    Telegramm t;
    t.adresse = 5;
    t.status = 1;
    {
        Journal journal(ordner / "j", name, ausgang_beilage("rx"));
        // Events take no number: the telegrams after this one still begin with 1.
        journal.eintragen(LogRecord{"verbunden", "", "", ""});
        for (int i = 0; i < 3; ++i)
            journal.eintragen(Journal::Zeile(t));
        journal.beenden();
        EXPECT_EQ(fs::path(journal.beilage_datei()).filename(), "ZEV_journal_2026_12_15_140709.mqtt");
    }
    AusgangLeser leser;
    ASSERT_TRUE(leser.oeffnen(ordner / "j/ZEV_journal_2026_12_15_140709.mqtt", 0));
    AusgangNachricht n;
    ASSERT_TRUE(leser.naechste(n));
    EXPECT_EQ(n.art, 'E');
    // The run: its journal's start and an id of this process.
    const size_t lauf = n.json.find("\"lauf\":\"2026_12_15_140709-");
    ASSERT_NE(lauf, std::string::npos) << n.json;
    // The text searched for has 26 characters, 8 for "lauf":" and 18 for the start time with its
    // dash. After it come 8 characters of id, which differ from run to run and are skipped.
    EXPECT_EQ(n.json.substr(lauf + 26 + 8), "\",\"ereignis\":\"verbunden\"}") << n.json;
    for (int nr = 1; nr <= 3; ++nr) {
        ASSERT_TRUE(leser.naechste(n));
        EXPECT_EQ(n.art, 'T');
        EXPECT_NE(n.json.find(",\"nr\":" + std::to_string(nr) + ","), std::string::npos) << n.json;
    }
    EXPECT_FALSE(leser.naechste(n));
}

TEST(Ausgang, RunsOfOneSecondAndOneNameStillDiffer)
{
    // Two processes (two boxes with one receiver name) start in the same second.
    Telegramm t;
    t.status = 1;
    std::set<std::string> laeufe;
    for (int i = 0; i < 2; ++i) {
        std::string zeile;
        // Both companions are made in this one process, so the id has to differ for each companion
        // and not just for each process.
        ausgang_beilage("rx").zeile(Journal::Zeile(t), "ZEV_journal_2026_12_15_140709", zeile);
        EXPECT_NE(zeile.find(",\"empfaenger\":\"rx\","), std::string::npos) << zeile;
        const size_t a = zeile.find("\"lauf\":\"") + 8;
        laeufe.insert(zeile.substr(a, zeile.find('"', a) - a));
    }
    EXPECT_EQ(laeufe.size(), 2u);
}

TEST(Ausgang, CompanionSetLaterStartsWithTheNextRowsAndStays)
{
    TempOrdner ordner;
    Telegramm t;
    t.status = 1;
    Journal journal(ordner / "j", "ZEV_journal_2026_12_15_140709.csv");
    journal.eintragen(Journal::Zeile(t));
    // The first row is written on its own: the companion was not there yet.
    ASSERT_TRUE(warte_bis([&] { return fs::exists(ordner / "j/ZEV_journal_2026_12_15_140709.csv"); }));
    EXPECT_TRUE(journal.beilage_datei().empty());
    journal.beilage_setzen(ausgang_beilage("rx"));
    journal.eintragen(Journal::Zeile(t));
    // A second one changes nothing: the numbers go on.
    ASSERT_TRUE(warte_bis([&] { return !journal.beilage_datei().empty(); }));
    // Were this companion taken, its numbers would begin again at 1 and the last row would repeat
    // a number.
    journal.beilage_setzen(ausgang_beilage("rx"));
    journal.eintragen(Journal::Zeile(t));
    journal.beenden();
    AusgangLeser leser;
    ASSERT_TRUE(leser.oeffnen(journal.beilage_datei(), 0));
    std::vector<std::string> nummern;
    AusgangNachricht n;
    while (leser.naechste(n))
        nummern.push_back(n.json.substr(n.json.find("\"nr\":"), 7));
    // Three rows, but two numbers: the row written before there was a companion has none. Seven
    // characters hold "nr": with one digit and the comma.
    EXPECT_EQ(nummern, (std::vector<std::string>{"\"nr\":1,", "\"nr\":2,"}));
}

TEST(Ausgang, OpenOutboxesOldestFirstUntilAcknowledged)
{
    TempOrdner ordner;
    // Created in another order than the one expected below, so the list has to be sorted to pass.
    for (const char* name : {"ZEV_journal_2026_12_15_140709_2", "ZEV_journal_2026_12_15_140709",
                             "ZEV_journal_2026_12_14_090000"})
        anhaengen(ordner / (std::string(name) + ".mqtt"), "T{}\r\n");
    const Pfad fertig = ordner / "ZEV_journal_2026_12_14_090000.mqtt";
    EXPECT_EQ(zeiger_lesen(fertig), 0u);
    // The file is 5 bytes long, "T{}" and CR LF. A pointer at 5 says that all of it was
    // acknowledged, and the file drops out of the list.
    ASSERT_TRUE(zeiger_schreiben(fertig, 5));
    EXPECT_EQ(zeiger_lesen(fertig), 5u);
    const std::vector<Pfad> offen = offene_ausgaenge(ordner / "", Pfad());
    ASSERT_EQ(offen.size(), 2u);
    EXPECT_EQ(offen[0].filename(), "ZEV_journal_2026_12_15_140709.mqtt");
    EXPECT_EQ(offen[1].filename(), "ZEV_journal_2026_12_15_140709_2.mqtt");
}

TEST(Ausgang, RetentionTakesTheCompanionsWithTheirJournal)
{
    TempOrdner ordner;
    const std::string alt = "ZEV_journal_2000_01_01_000000", zweiter = alt + "_2";
    fs::create_directory(ordner / "j");
    // Six journals, the oldest written long ago: it goes, with its outbox and pointer.
    for (const std::string& stamm : {alt, zweiter})
        for (const char* endung : {".csv", ".mqtt", ".gesendet"})
            anhaengen(ordner / ("j/" + stamm + endung), "x\r\n");
    const auto lange_her = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    // Just the CSV files are made old. The companions keep a fresh date and must go all the same,
    // so the age of the journal decides for them.
    fs::last_write_time(ordner / ("j/" + alt + ".csv"), lange_her);
    fs::last_write_time(ordner / ("j/" + zweiter + ".csv"), lange_her);
    for (int i = 1; i <= 5; ++i)
        anhaengen(ordner / ("j/ZEV_journal_2026_12_1" + std::to_string(i) + "_000000.csv"), "x\r\n");
    // Beginning a journal sets off the clean-up. It gets no row and leaves no file, so the five
    // young journals are all that remains.
    Journal(ordner / "j", "ZEV_journal_2026_12_16_000000.csv").beenden();
    const std::set<std::string> rest = [&] {
        std::set<std::string> namen;
        for (const auto& e : fs::directory_iterator(ordner / "j"))
            namen.insert(e.path().filename().string());
        return namen;
    }();
    for (const char* endung : {".csv", ".mqtt", ".gesendet"}) {
        EXPECT_EQ(rest.count(alt + endung), 0u) << endung;
        EXPECT_EQ(rest.count(zweiter + endung), 0u) << endung;
    }
    EXPECT_EQ(rest.size(), 5u);
}

} // namespace
