#pragma once
// The journal: every live row of the log, appended to a file of its own while
// the program runs, so that a crash or a close without saving loses nothing.
// Rows go into a queue; a writer thread appends them and syncs the file to the
// disk within a second, so the live path never waits for the disk.
#include <chrono>
#include <cstdint>
#include <functional>
#include <ctime>
#include <memory>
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
// Kept whatever their age and size: the newest this many, and every one
// written this recently (a crashed run's journal is needed at the next start).
constexpr size_t JOURNAL_BEHALTEN_ANZAHL = 5;
constexpr int64_t JOURNAL_BEHALTEN_SEKUNDEN = 7 * 24 * 3600;
// Rows waiting this long for a disk that stalls end the journal of this run;
// the rows are in the table and need not be held twice.
constexpr std::chrono::seconds JOURNAL_MAX_STAU{3};

// "ZEV_journal_2026_12_15_140709.csv" for a run started at that local time.
std::string journal_name(const std::tm& start);

// Whether a file name is one of ours: the names above, also with the "_2",
// "_3"... that a second run started in the same second gets.
bool ist_journal_name(const std::string& name);

struct JournalDatei {
    std::string name;
    int64_t alter;    // seconds since it was last written; negative when in the future
    uint64_t groesse; // bytes, its companions' included
    bool offen;       // another running instance writes it
    bool ungesendet = false;  // a companion still holds what was never delivered
};

// The files to remove, counted newest first (a time in the future counts as
// now): those older than JOURNAL_MAX_SEKUNDEN, and those beyond
// JOURNAL_MAX_BYTES in all. Never `aktuell`, a name that is not a journal's,
// an open one, an unsent one, the newest JOURNAL_BEHALTEN_ANZAHL, or one
// written within JOURNAL_BEHALTEN_SEKUNDEN.
std::vector<std::string> journale_zum_entfernen(std::vector<JournalDatei> dateien,
                                                const std::string& aktuell);

// A telegram another receiver of the site heard, as the broker handed it on:
// its sender's name there (UTF-8; t.name is not ours), the receiver, and the
// run and number it has there. It goes into the store alone.
struct FremdesTelegramm {
    Telegramm t;
    std::string name, empfaenger, lauf;
    uint64_t nr = 0;
};

// "Zurücksetzen" at this time (ms since 1970): the store marks where a walk ends.
struct Ruecksetzung {
    int64_t zeit_ms = 0;
};

class Journal {
public:
    // A live row: a telegram as it arrived, or the cells of a connection row.
    using Zeile = std::variant<Telegramm, LogRecord>;
    // What the writer takes: the rows, and what only the store keeps.
    using Eintrag = std::variant<Telegramm, LogRecord, FremdesTelegramm, Ruecksetzung>;
    // Written by the writer thread in the journal's batches, beside the file:
    // the site's store.
    class Ablage {
    public:
        virtual ~Ablage() = default;
        // One batch, as a whole or not at all.
        virtual void schreiben(const std::vector<Eintrag>& eintraege) = 0;
        // What was written goes to the disk itself.
        virtual void sichern() = 0;
    };
    // A companion file written with the journal, row by row, in the same
    // batches: the journal's name with `endung` in place of ".csv". `zeile`
    // appends a row's bytes, given the run's name (the journal's without ".csv").
    struct Beilage {
        std::string endung;
        std::function<void(const Zeile&, const std::string& lauf, std::string& out)> zeile;
    };

    // Whether the journal at the path still has a companion that holds
    // something undelivered: retention keeps such a run.
    using Ungesendet = std::function<bool(const Pfad& journal)>;

    // Starts the writer, which first removes old journals (and their
    // companions) from `ordner`. The folder and the file `name` are made with
    // the first row; the file stays locked against other instances' retention
    // while this one runs.
    Journal(Pfad ordner, std::string name, Beilage beilage = {}, Ungesendet ungesendet = {});
    // Ends as beenden() does, waiting for as long as the disk takes.
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Queues one row; its text is rendered by the writer. Never waits for the disk.
    void eintragen(Eintrag&& eintrag);
    void eintragen(Zeile&& zeile);
    void eintragen(Telegramm t) { eintragen(Eintrag(t)); }
    void eintragen(LogRecord&& zellen) { eintragen(Eintrag(std::move(zellen))); }
    void eintragen(FremdesTelegramm&& t) { eintragen(Eintrag(std::move(t))); }
    // Several at once, in their order; `eintraege` is left empty.
    void eintragen(std::vector<Eintrag>&& eintraege);
    // Writes every queued row, closes the file and ends the writer; rows
    // queued afterwards are dropped. Waits at most `grenze` for a disk that
    // stalls: then the writer is left to finish on its own, stderr says that
    // the journal may be incomplete, and the answer is false.
    bool beenden(std::chrono::milliseconds grenze = std::chrono::milliseconds::max());
    // Whether `pfad` is the file this journal writes: replacing it would cut
    // the journal off from its file.
    bool ist_datei(const Pfad& pfad) const;
    // The companion file once it is open; empty before the first row.
    Pfad beilage_datei() const;
    // A companion for a journal started without one, from the next rows on;
    // once set it stays for the run.
    void beilage_setzen(Beilage beilage);
    // The store, from the next batch on; once set it stays for the run.
    void ablage_setzen(std::shared_ptr<Ablage> ablage);
    // This run's name as its journal file is meant to be named, without ".csv".
    std::string lauf() const;

    struct Werk;

private:
    void eintragen(Eintrag* eintraege, size_t anzahl);
    // The writer's state, shared with its thread so that a thread left to a
    // stalled disk never outlives it.
    std::shared_ptr<Werk> werk_;
    std::thread thread_;
};

// Whether ZEV_NO_JOURNAL turns the journal off (set to anything but "" or "0").
bool journal_abgeschaltet();

// This run's journal in the user's data folder; none when journal_abgeschaltet(),
// or when the journal cannot be started (said on stderr).
std::unique_ptr<Journal> journal_starten(Journal::Beilage beilage = {}, Journal::Ungesendet ungesendet = {});
