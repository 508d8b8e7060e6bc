#pragma once
// The journal: every live row of the log, appended to a file of its own while
// the program runs, so that a crash or a close without saving loses nothing.
// Rows go into a queue; a writer thread appends them and syncs the file to the
// disk within a second, so the live path never waits for the disk.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "calllog/logfile.h"
#include "calllog/telegram.h"
#include "common/datei.h"

// At start, journals older than this go, then the oldest beyond this total.
constexpr int64_t JOURNAL_MAX_SEKUNDEN = 30 * 24 * 3600;
constexpr uint64_t JOURNAL_MAX_BYTES = 200'000'000;

// "ZEV_journal_2026_12_15_140709.csv" for a run started at that local time.
std::string journal_name(const std::tm& start);

// Whether a file name is one of ours: the names above, also with the "_2",
// "_3"... that a second run started in the same second gets.
bool ist_journal_name(const std::string& name);

struct JournalDatei {
    std::string name;
    int64_t alter;    // seconds since it was last written
    uint64_t groesse; // bytes
};

// The files to remove: journals older than JOURNAL_MAX_SEKUNDEN, then the
// oldest ones while all together hold more than JOURNAL_MAX_BYTES. Never
// `aktuell`, never a name that is not a journal's.
std::vector<std::string> journale_zum_entfernen(std::vector<JournalDatei> dateien,
                                                const std::string& aktuell);

class Journal {
public:
    // Starts the writer, which first removes old journals from `ordner`. The
    // folder and the file `name` are made with the first row.
    Journal(Pfad ordner, std::string name);
    // Ends as beenden() does.
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // A live row: a telegram as it arrived, or the cells of a connection row.
    using Zeile = std::variant<Telegramm, LogRecord>;

    // Queues one row; its text is rendered by the writer. Never waits for the disk.
    void eintragen(Zeile&& zeile);
    void eintragen(LogRecord&& zellen) { eintragen(Zeile(std::move(zellen))); }
    // Writes every queued row, closes the file and ends the writer; rows
    // queued afterwards are dropped.
    void beenden();

private:
    void schreiber();
    void aufraeumen();
    bool oeffnen();
    void schreiben(const std::vector<Zeile>& zeilen);
    void sichern();
    // Says once on stderr why, and drops every row of this run from here on.
    void aufgeben(const Pfad& pfad, int fehler);

    const Pfad ordner_;
    const std::string name_;

    std::mutex mutex_;
    std::condition_variable wecker_;
    std::vector<Zeile> warteschlange_;
    bool ende_ = false;

    // The writer's alone.
    Pfad pfad_;
    std::FILE* datei_ = nullptr;
    bool aufgegeben_ = false;
    // Written rows not yet on the disk itself, and when they last were.
    bool ungesichert_ = false;
    std::chrono::steady_clock::time_point gesichert_;
    std::string bytes_;

    std::thread thread_;
};

// This run's journal in the user's data folder; none when ZEV_NO_JOURNAL is
// set to anything but "" or "0", or when the journal cannot be started (said
// on stderr).
std::unique_ptr<Journal> journal_starten();
