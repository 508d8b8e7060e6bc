/*
 * Checks the journal against real folders: rows go in through eintragen(), a writer in the
 * background puts them into a CSV file, and the bytes of that file are compared with what
 * log_speichern() writes for the same rows. Because the writing runs beside the test, a file is
 * read either after the journal has ended, by beenden() or the end of its block, or by polling
 * with warte_bis(). The rules for names and for which old journals go are tested first on plain
 * values, without files, and later once more through journals starting in a prepared folder.
 * Faults are provoked with a file in the folder's place or a limit on file size, and judged by
 * what reaches stderr and what stays in the file.
 */
#include "calllog/journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "common/cp1252.h"
#include "tests/common/test_files.h"

namespace {

using Records = std::vector<LogRecord>;
namespace fs = std::filesystem;

const char NAME[] = "ZEV_journal_2026_12_15_140709.csv";

// The expected bytes are produced by the normal save and not spelled out, so these tests show that
// journal and save agree. A change that alters both alike goes unnoticed here.
std::string gespeichert(const Records& rows)
{
    TempOrdner ordner;
    EXPECT_TRUE(log_speichern(ordner / "log.csv", rows.size(), [&](size_t i) { return rows[i]; }));
    return bytes_lesen(ordner / "log.csv");
}

void eintragen(Journal& journal, const Records& rows)
{
    // Each row is copied on purpose: the move then empties the copy, and the caller can still
    // compare against `rows` afterwards.
    for (LogRecord row : rows)
        journal.eintragen(std::move(row));
}

// Waits with a generous bound; the machine may be busy.
template <class Cond>
bool warte_bis(Cond cond)
{
    // 1000 rounds of 10 ms give at least ten seconds before giving up; a condition that holds at
    // once costs no sleep.
    for (int i = 0; i < 1000 && !cond(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Asked once more after the loop, so the condition has to bear being called repeatedly.
    return cond();
}

TEST(JournalName, NamesAndPattern)
{
    std::tm t{};
    // std::tm counts years from 1900 and months from 0: 126 and 11 are December 2026, and 99 and 0
    // below are January 1999.
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 15;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    EXPECT_EQ(journal_name(t), NAME);
    t.tm_year = 99;
    t.tm_mon = 0;
    t.tm_mday = 2;
    t.tm_hour = t.tm_min = t.tm_sec = 0;
    EXPECT_EQ(journal_name(t), "ZEV_journal_1999_01_02_000000.csv");

    // The number after the time is optional but must have digits: `_2` and `_17` pass, `_` alone
    // and `_x` do not. The whole name has to match in its exact case, so neither a .bak copy nor a
    // .CSV counts as a journal.
    struct Fall {
        const char* name;
        bool unser;
    } const faelle[] = {
        {NAME, true},
        {"ZEV_journal_2026_12_15_140709_2.csv", true},
        {"ZEV_journal_2026_12_15_140709_17.csv", true},
        {"ZEV_journal_2026_12_15_140709_.csv", false},
        {"ZEV_journal_2026_12_15_140709_x.csv", false},
        {"ZEV_journal_2026_12_15_14070.csv", false},
        {"ZEV_journal_2026-12-15_140709.csv", false},
        {"ZEV_journal_2026_12_15_140709.csv.bak", false},
        {"ZEV_journal_2026_12_15_140709.CSV", false},
        {"zev_journal_2026_12_15_140709.csv", false},
        {"ZEV_log_2026_12_15", false},
        {"ZEV_journal_.csv", false},
        {"", false},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(ist_journal_name(f.name), f.unser) << f.name;
}

TEST(JournalRetention, WhichFilesGo)
{
    constexpr int64_t TAG = 24 * 3600;
    // A decimal megabyte, so eight files of 25 MB come to exactly the limit of 200 MB.
    constexpr uint64_t MB = 1'000'000;
    // Journals of runs on days 1 to 8 of a month.
    std::vector<std::string> j;
    for (int tag = 1; tag <= 8; ++tag)
        j.push_back("ZEV_journal_2026_01_0" + std::to_string(tag) + "_000000.csv");
    // Eight journals written `alter` days ago, the later start the newer, `mb` each.
    const auto reihe = [&](std::vector<int64_t> alter, uint64_t mb) {
        std::vector<JournalDatei> d;
        // The index picks both name and age, so among equal ages the higher index has the later
        // start in its name. There are eight names, so `alter` may hold at most eight ages.
        for (size_t i = 0; i < alter.size(); ++i)
            d.push_back({j[i], alter[i] * TAG, mb * MB, false});
        return d;
    };
    struct Fall {
        const char* was;
        std::vector<JournalDatei> dateien;
        std::set<std::string> weg;
    };
    // The sizes are summed from the newest file to the oldest. With 40 MB each, the newest five
    // reach 200 MB, the sixth would make 240, so j[2], j[1] and j[0] go. With six files of 50 MB
    // the newest five already hold 250 MB and stay all the same; only j[0] goes.
    std::vector<Fall> faelle = {
        {"none", {}, {}},
        {"young and small stay", {{j[0], 3 * TAG, MB, false}, {j[1], 0, 0, false}}, {}},
        {"older than 30 days go, beyond the newest five",
         reihe({400, 90, 31, 30, 29, 20, 10, 9}, 1),
         {j[0], j[1], j[2]}},
        {"the oldest beyond 200 MB go, beyond the newest five",
         reihe({17, 16, 15, 14, 13, 12, 11, 10}, 40),
         {j[0], j[1], j[2]}},
        {"exactly 200 MB stay", reihe({17, 16, 15, 14, 13, 12, 11, 10}, 25), {}},
        {"the newest five stay whatever their size and age",
         reihe({500, 400, 300, 200, 100}, 1000),
         {}},
        {"anything written in the last seven days stays whatever its size",
         reihe({6, 6, 5, 5, 4, 3, 2, 1}, 201),
         {}},
        {"a crashed run's big journal of a minute ago stays", {{j[0], 60, 201 * MB, false}}, {}},
        {"same age: the later start is newer",
         reihe({20, 20, 20, 20, 20, 20}, 50),
         {j[0]}},
        {"never the current run's, and it does not count",
         {{NAME, 100 * TAG, 500 * MB, false}, {j[0], 40 * TAG, 150 * MB, false}},
         {}},
        {"names not ours are never touched and do not count",
         {{"ZEV_log_2026_01_01", 100 * TAG, 500 * MB, false}, {"notes.txt", 100 * TAG, 1, false}},
         {}},
    };
    // A journal another instance writes stays, however old and big; it counts.
    std::vector<JournalDatei> offen = reihe({400, 20, 19, 18, 17, 16, 15, 14}, 1);
    // The 300 MB belong to the oldest file. Summed from the newest, the seven others take just 7
    // MB before it is reached, so its size pushes none of them out.
    offen[0].offen = true;
    offen[0].groesse = 300 * MB;
    faelle.push_back({"another instance's journal stays, however old and big", offen, {}});
    // A negative age is a write time ahead of this machine's clock. The open journal then looks
    // like the oldest of the three, and together they hold 202 MB, yet it must stay.
    faelle.push_back({"the live journal of another instance stays when others' clocks ran ahead",
                      {{j[0], -400 * TAG, 190 * MB, false}, {j[1], -300 * TAG, 5 * MB, false},
                       {j[2], 0, 7 * MB, true}},
                      {}});
    // A run whose outbox was never delivered stays like an open one, and counts.
    std::vector<JournalDatei> ungesendet = reihe({400, 90, 31, 30, 29, 20, 10, 9}, 1);
    // At 90 days j[1] would go by age; its neighbours j[0] and j[2] still do.
    ungesendet[1].ungesendet = true;
    faelle.push_back({"a run never delivered stays, however old", ungesendet, {j[0], j[2]}});
    std::vector<JournalDatei> zaehlt = reihe({17, 16, 15, 14, 13, 12, 11, 10}, 25);
    zaehlt[1].ungesendet = true;
    // The six newest make 150 MB, and these 60 bring the sum to 210. The undelivered run itself
    // stays, but j[0] behind it no longer fits.
    zaehlt[1].groesse = 60 * MB;
    faelle.push_back({"a run never delivered counts in the budget", zaehlt, {j[0]}});
    // Journals from the future (a clock set back) are new, so the old ones go first.
    std::vector<JournalDatei> zukunft = reihe({-400, -300, -200, -100, -50, 40, 50, 60}, 1);
    // The ages here run against the dates in the names: the last three names have the latest
    // starts but the oldest write times, and they go. The name decides only between equal ages.
    faelle.push_back({"times in the future count as now", zukunft, {j[5], j[6], j[7]}});
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        const std::vector<std::string> weg = journale_zum_entfernen(f.dateien, NAME);
        // The order of the result is left open. A set swallows repeats, hence the comparison of
        // sizes as well.
        EXPECT_EQ(std::set<std::string>(weg.begin(), weg.end()), f.weg);
        EXPECT_EQ(weg.size(), f.weg.size()) << "a name more than once";
    }
}

TEST(Journal, WritesWhatASaveWritesInOrder)
{
    // Covers what a CSV cell can trip over: empty cells, a wholly empty record, quotes, a comma,
    // line breaks, and letters outside ASCII converted from CP1252.
    Records rows = {
        {"verbunden", "", "", ""},
        {"2024/03/05 14:07:09", cp1252_to_utf8("M\xfcller \x80"), "  1234561", "Taster REQ"},
        {"2024/03/05 14:07:10", "Zimmer 1", "  123456129", "Taster REQ low batt"},
        {"Verbindung getrennt", "", "", ""},
        {"Verbunden", "", "", ""},
        {},
        {"say \"hi\"", "a,b", "line\nfeed", "c\rr"},
    };
    // Many rows in a quick row, so they reach the writer in batches.
    for (int i = 0; i < 20000; ++i)
        rows.push_back({"2024/03/05 14:07:11", "Zimmer " + std::to_string(i), "  1234561", "ACK"});

    TempOrdner ordner;
    // None of these three nested folders exists yet; the journal has to create them all.
    const std::string folder = ordner / "a/b/journal";
    {
        Journal journal(folder, NAME);
        eintragen(journal, rows);
    }
    EXPECT_EQ(bytes_lesen(folder + "/" + NAME), gespeichert(rows));
    // Exactly one entry: the journal leaves no helper file beside its CSV.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(Journal, TheStoreGetsEverythingTheFileAndTheCompanionOnlyTheRows)
{
    // What the writer hands the store, batch by batch.
    struct Mitschrift : Journal::Ablage {
        // The position of each entry's type in the Eintrag variant. As the expected list below
        // shows, 0 is a Telegramm, 1 a LogRecord, 2 a FremdesTelegramm and 3 a Ruecksetzung.
        std::vector<size_t> arten;
        int gesichert = 0;
        void schreiben(const std::vector<Journal::Eintrag>& eintraege) override
        {
            for (const Journal::Eintrag& e : eintraege)
                arten.push_back(e.index());
        }
        void sichern() override { ++gesichert; }
    };
    // Shared, so that the test can still read what was recorded after the journal has gone.
    auto ablage = std::make_shared<Mitschrift>();
    TempOrdner ordner;
    Telegramm t;
    t.adresse = 123456;
    t.status = 1;
    t.modus = 1;
    {
        // Followed telegrams alone make no journal.
        Journal journal(ordner / "leer", NAME);
        journal.eintragen(FremdesTelegramm{t, "Flur", "Haus B", "b1", 1});
        journal.eintragen(Journal::Eintrag(Ruecksetzung{1}));
    }
    // Not even the folder is made, since neither entry is a row of the file.
    EXPECT_FALSE(fs::exists(ordner / "leer"));
    {
        // The companion takes an extension and a function that is called for each row and appends
        // its text to `out`.
        Journal journal(ordner / "", NAME,
                        {".mqtt", [&](const Journal::Zeile& z, const std::string&, std::string& out) {
                             out += std::holds_alternative<Telegramm>(z) ? "T" : "V";
                         }});
        // Set before the first entry, so that the store misses nothing.
        journal.ablage_setzen(ablage);
        journal.eintragen(LogRecord{"verbunden", "", "", ""});
        journal.eintragen(t);
        std::vector<Journal::Eintrag> gefolgt = {Journal::Eintrag(FremdesTelegramm{t, "Flur", "Haus B", "b1", 1}),
                                                 Journal::Eintrag(FremdesTelegramm{t, "Flur", "Haus B", "b1", 2})};
        journal.eintragen(std::move(gefolgt));
        journal.eintragen(Journal::Eintrag(Ruecksetzung{1}));
        journal.eintragen(t);
    }
    // Of the six entries three are rows: the message and our own two telegrams. The followed ones
    // and the reset leave no trace in the CSV.
    EXPECT_EQ(bytes_lesen(ordner / NAME), gespeichert({{"verbunden", "", "", ""}, zellen_texte(t), zellen_texte(t)}));
    EXPECT_EQ(bytes_lesen(ordner / "ZEV_journal_2026_12_15_140709.mqtt"), "VTT");
    EXPECT_EQ(ablage->arten, (std::vector<size_t>{1, 0, 2, 2, 3, 0})) << "all of them, in their order";
    EXPECT_GE(ablage->gesichert, 1) << "synced at the end";
}

TEST(Journal, RowsReachTheFileWhileRunning)
{
    // What is in the file survives a killed program.
    TempOrdner ordner;
    Journal journal(ordner / "", NAME);
    const Records erste = {{"verbunden", "", "", ""}};
    const Records beide = {{"verbunden", "", "", ""}, {"2024/03/05 14:07:09", "x", "  1234561", "ACK"}};
    // Worked out once beforehand, as the polling below would otherwise save the rows anew in every
    // round.
    const std::string erste_bytes = gespeichert(erste), beide_bytes = gespeichert(beide);
    eintragen(journal, erste);
    // The second row is held back until the first is in the file, which shows that rows arrive
    // without the journal being closed and that later ones are appended.
    EXPECT_TRUE(warte_bis([&] { return bytes_lesen(ordner / NAME) == erste_bytes; }));
    journal.eintragen(LogRecord(beide[1]));
    EXPECT_TRUE(warte_bis([&] { return bytes_lesen(ordner / NAME) == beide_bytes; }));
}

TEST(Journal, NoRowsLeaveNothing)
{
    TempOrdner ordner;
    Journal(ordner / "journal", NAME).beenden();
    EXPECT_TRUE(ordner.inhalt().empty());
}

TEST(Journal, EndingTwiceAndRowsAfterTheEnd)
{
    TempOrdner ordner;
    Journal journal(ordner / "j", NAME);
    const Records rows = {{"verbunden", "", "", ""}};
    eintragen(journal, rows);
    journal.beenden();
    // A row after the end is dropped, without a fault and without opening the file again.
    journal.eintragen({"zu spaet", "", "", ""});
    journal.beenden();
    // Read while the journal object still exists: beenden() alone must have completed the file.
    EXPECT_EQ(bytes_lesen(ordner / "j/" + NAME), gespeichert(rows));
}

TEST(Journal, ATakenNameGetsANumber)
{
    // Another run started in the same second: its file is left alone.
    TempOrdner ordner;
    // The numbers start at 2, so with the plain name and `_2` taken the journal has to land on
    // `_3`.
    const std::string stamm = ordner / "ZEV_journal_2026_12_15_140709";
    bytes_schreiben(stamm + ".csv", "first");
    bytes_schreiben(stamm + "_2.csv", "second");
    const Records rows = {{"Verbunden", "", "", ""}};
    {
        Journal journal(ordner / "", NAME);
        eintragen(journal, rows);
    }
    EXPECT_EQ(bytes_lesen(stamm + ".csv"), "first");
    EXPECT_EQ(bytes_lesen(stamm + "_2.csv"), "second");
    EXPECT_EQ(bytes_lesen(stamm + "_3.csv"), gespeichert(rows));
}

TEST(Journal, AFaultIsToldOnce)
{
    struct Fall {
        const char* was;
        bool datei_im_weg;
        // The largest size in bytes a file may reach. The cells of one row hold 46 characters, so
        // ten rows need more than 460 bytes and the first batch already breaks a limit of 300.
        rlim_t grenze;
    } const faelle[] = {
        {"folder cannot be made: a file is in the way", true, RLIM_INFINITY},
        {"disk full while writing", false, 300},
    };
    const Records rows(50, {"2024/03/05 14:07:09", "Zimmer 1", "  1234561", "Taster REQ"});
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        TempOrdner ordner;
        bytes_schreiben(ordner / "datei", "");
        const std::string folder = f.datei_im_weg ? ordner / "datei/journal" : ordner / "journal";
        testing::internal::CaptureStderr();
        {
            // Declared before the journal and so destroyed after it: the limit still holds while
            // the journal writes its last rows and closes.
            DateiGrenze grenze(f.grenze);
            Journal journal(folder, NAME);
            // Several batches, so a second failure would have its chance to be told.
            for (int teil = 0; teil < 3; ++teil) {
                eintragen(journal, Records(rows.begin(), rows.begin() + 10));
                // The pause lets the writer take each group as a batch of its own.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        }
        const std::string meldung = testing::internal::GetCapturedStderr();
        // Each message is one line, so counting line ends counts messages, including any told on
        // closing.
        EXPECT_EQ(std::count(meldung.begin(), meldung.end(), '\n'), 1) << meldung;
        EXPECT_NE(meldung.find("kann das Journal " + folder), std::string::npos) << meldung;
    }
}

TEST(Journal, OldJournalsGoAtStart)
{
    TempOrdner ordner;
    const auto jetzt = fs::file_time_type::clock::now();
    const auto alt = jetzt - std::chrono::hours(24 * 40);
    const std::string alter = "ZEV_journal_2026_01_01_000000.csv", fremd = "ZEV_log_2026_01_01",
                      fremd_csv = "ZEV_journal_old.csv";
    // The newest five runs, which stay whatever their age.
    std::set<std::string> bleiben = {fremd, fremd_csv, NAME, "ZEV_journal_2026_01_02_000000.csv"};
    for (int tag = 1; tag <= 5; ++tag) {
        const std::string neuer = "ZEV_journal_2026_12_0" + std::to_string(tag) + "_000000.csv";
        bytes_schreiben(ordner / neuer, "x");
        // Newer than `alter` by some hours but still about 40 days old, past the limit of 30. Only
        // their place among the newest five keeps these files.
        fs::last_write_time(ordner / neuer, alt + std::chrono::hours(tag));
        bleiben.insert(neuer);
    }
    for (const std::string& name : {alter, fremd, fremd_csv}) {
        bytes_schreiben(ordner / name, "x");
        fs::last_write_time(ordner / name, alt);
    }
    // A folder with a journal's name and an old time has to stay: only files are removed.
    fs::create_directory(ordner / "ZEV_journal_2026_01_02_000000.csv");
    fs::last_write_time(ordner / "ZEV_journal_2026_01_02_000000.csv", alt);
    {
        Journal journal(ordner / "", NAME);
        // Without a row there would be no file under NAME, which the expected set contains.
        journal.eintragen({"verbunden", "", "", ""});
    }
    EXPECT_EQ(ordner.inhalt(), bleiben);
}

TEST(Journal, AnotherRunsRetentionLeavesALiveJournal)
{
    // An old-looking live journal behind five newer ones: by age alone it would go.
    TempOrdner ordner;
    const auto alt = fs::file_time_type::clock::now() - std::chrono::hours(24 * 40);
    for (int tag = 1; tag <= 5; ++tag)
        bytes_schreiben(ordner / ("ZEV_journal_2026_12_0" + std::to_string(tag) + "_000000.csv"), "x");
    const std::string live = "ZEV_journal_2026_01_01_000000.csv";
    const Records rows = {{"verbunden", "", "", ""}, {"Verbunden", "", "", ""}};
    Journal erster(ordner / "", live);
    erster.eintragen(LogRecord(rows[0]));
    // The file must be there before its time can be set back, and a write still to come would make
    // it look new again.
    ASSERT_TRUE(warte_bis([&] { return bytes_lesen(ordner / live) == gespeichert({rows[0]}); }));
    fs::last_write_time(ordner / live, alt);
    {
        Journal zweiter(ordner / "", NAME);
        zweiter.eintragen({"verbunden", "", "", ""});
    }
    // The first run goes on writing after the second one has cleaned up; both rows must be in the
    // same file.
    erster.eintragen(LogRecord(rows[1]));
    erster.beenden();
    EXPECT_EQ(bytes_lesen(ordner / live), gespeichert(rows));
    // Once its run has ended, it is an old journal like any other.
    {
        // Set back again, because writing the second row renewed the time.
        fs::last_write_time(ordner / live, alt);
        // Gets no row: starting a journal is enough to clear out old ones.
        Journal dritter(ordner / "", "ZEV_journal_2026_12_16_000000.csv");
    }
    EXPECT_FALSE(fs::exists(ordner / live));
}

TEST(Journal, AFullDiskLeavesWholeRows)
{
    if (!DateiGrenze::moeglich)
        GTEST_SKIP() << "no file size limit on this platform";
    const Records rows(30, {"2024/03/05 14:07:09", "Zimmer 1", "  1234561", "Taster REQ"});
    const Records erste(rows.begin(), rows.begin() + 10);
    TempOrdner ordner;
    testing::internal::CaptureStderr();
    {
        // Room for the first batch and a part of a row of the second.
        DateiGrenze grenze(gespeichert(erste).size() + 30);
        // The limit leaves 30 bytes after the first ten rows. A row needs more than 46, so the
        // eleventh breaks off in the middle.
        Journal journal(ordner / "", NAME);
        eintragen(journal, erste);
        // The first batch has to be complete before more rows come; otherwise all of them could
        // fall into one batch and fail together.
        ASSERT_TRUE(warte_bis([&] { return bytes_lesen(ordner / NAME).size() == gespeichert(erste).size(); }));
        eintragen(journal, Records(rows.begin() + 10, rows.end()));
    }
    testing::internal::GetCapturedStderr();
    // The part of the eleventh row that still fitted is gone again, and the file ends with the
    // last whole row.
    EXPECT_EQ(bytes_lesen(ordner / NAME), gespeichert(erste));
}

TEST(Journal, KnowsItsFile)
{
    TempOrdner ordner;
    Journal journal(ordner / "j", NAME);
    const std::string datei = ordner / ("j/" + std::string(NAME));
    EXPECT_FALSE(journal.ist_datei(datei)) << "no file before the first row";
    journal.eintragen({"verbunden", "", "", ""});
    // The writer creates the file in its own time, and the links and comparisons below need it to
    // exist.
    ASSERT_TRUE(warte_bis([&] { return fs::exists(datei); }));
    fs::create_symlink(datei, ordner / "link.csv");
    bytes_schreiben(ordner / "andere.csv", "x");
    struct Fall {
        std::string pfad;
        bool seine;
    } const faelle[] = {
        {datei, true},
        {ordner / ("j/../j/" + std::string(NAME)), true},
        {ordner / "link.csv", true},
        {ordner / "andere.csv", false},
        {ordner / "fehlt.csv", false},
    };
    // What counts is the file a path leads to, not its spelling: a detour through `..` and a
    // symbolic link are both recognised, and a path to nothing is simply not the journal's.
    for (const Fall& f : faelle)
        EXPECT_EQ(journal.ist_datei(f.pfad), f.seine) << f.pfad;
    journal.beenden();
    EXPECT_FALSE(journal.ist_datei(datei)) << "a closed journal is a file like any other";
}

// Restores one environment variable when it goes.
class Umgebung {
public:
    // A null `wert` removes the variable for the lifetime of the object, whereas "" sets it to
    // empty; the journal's folder is tested with both.
    Umgebung(const char* name, const char* wert) : name_(name)
    {
        // The old value is copied, since the pointer from getenv() may no longer hold after
        // setenv().
        if (const char* alt = std::getenv(name))
            alt_ = alt, gesetzt_ = true;
        if (wert)
            setenv(name, wert, 1);
        else
            unsetenv(name);
    }
    ~Umgebung()
    {
        // The flag tells a variable that was empty from one that was not set at all; `alt_` is
        // empty in both cases.
        if (gesetzt_)
            setenv(name_, alt_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass
    // literals.
    const char* name_;
    std::string alt_;
    bool gesetzt_ = false;
};

TEST(JournalStarten, FolderFromTheEnvironment)
{
    TempOrdner ordner;
    // These strings must live as long as the table below, which keeps pointers into them.
    const std::string xdg = ordner / "xdg", home = ordner / "home";
    struct Fall {
        const char* was;
        const char* xdg;
        const char* aus;
        std::string folder; // empty: no journal
    } const faelle[] = {
        {"XDG_DATA_HOME", xdg.c_str(), nullptr, xdg + "/zev-datalogger/journal"},
        {"default below HOME", nullptr, nullptr, home + "/.local/share/zev-datalogger/journal"},
        {"empty XDG_DATA_HOME", "", nullptr, home + "/.local/share/zev-datalogger/journal"},
        {"relative XDG_DATA_HOME is ignored", "rel", nullptr, home + "/.local/share/zev-datalogger/journal"},
        {"ZEV_NO_JOURNAL=0 keeps it on", xdg.c_str(), "0", xdg + "/zev-datalogger/journal"},
        {"ZEV_NO_JOURNAL=1 turns it off", xdg.c_str(), "1", ""},
    };
    Umgebung h("HOME", home.c_str());
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        // Both are restored at the end of each round, so no case inherits the settings of the one
        // before.
        Umgebung x("XDG_DATA_HOME", f.xdg), a("ZEV_NO_JOURNAL", f.aus);
        std::unique_ptr<Journal> journal = journal_starten();
        ASSERT_EQ(journal != nullptr, !f.folder.empty());
        if (!journal)
            continue;
        journal->eintragen({"verbunden", "", "", ""});
        journal.reset();
        ASSERT_TRUE(fs::is_directory(f.folder));
        for (const auto& e : fs::directory_iterator(f.folder)) {
            // The name carries the time of the start, which the test cannot know, so only its
            // pattern is checked.
            EXPECT_TRUE(ist_journal_name(e.path().filename().string())) << e.path();
            EXPECT_EQ(bytes_lesen(e.path().string()), gespeichert({{"verbunden", "", "", ""}}));
        }
        // Several cases share a folder. Left in place, it would satisfy the next check even if
        // that journal had written nothing there.
        fs::remove_all(f.folder);
    }
}

} // namespace
