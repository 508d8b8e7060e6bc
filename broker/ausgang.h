#pragma once
// The outbox: beside each journal, the messages of its run in the order they
// are to be published, one line each, and a pointer to what the broker has
// acknowledged. A run that ends or crashes before the broker took everything
// leaves both behind, and the next start sends the rest.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "calllog/journal.h"
#include "common/datei.h"

// "ZEV_journal_….mqtt" and "ZEV_journal_….gesendet" beside "ZEV_journal_….csv".
constexpr char AUSGANG_ENDUNG[] = ".mqtt";
Pfad zeiger_pfad(const Pfad& ausgang);
Pfad journal_zum_ausgang(const Pfad& ausgang);

// Longer lines are none of ours: skipped.
constexpr size_t AUSGANG_ZEILE_MAX = 4096;

// One message: its kind ('T' a telegram, 'E' an event of the topic …/ereignis) and JSON.
struct AusgangNachricht {
    char art = 0;
    std::string json;
    uint64_t ende = 0;  // where the next line starts
};

// The outbox's writer for one run of receiver `empfaenger`: makes the lines
// of the journal's rows, numbering the telegrams from 1. The run is named by
// its journal and an id of its own, so that runs started in the same second
// (by two processes, on two machines) never share a name. For Journal's
// companion file.
Journal::Beilage ausgang_beilage(const std::string& empfaenger);

// Bytes acknowledged so far; 0 when none were (or the pointer is unreadable).
uint64_t zeiger_lesen(const Pfad& ausgang);
bool zeiger_schreiben(const Pfad& ausgang, uint64_t stand);

// Whether the journal's outbox holds lines the broker never acknowledged:
// for retention, which keeps such a run.
bool ausgang_ungesendet(const Pfad& journal);

// The outboxes in `ordner` with something left to send, oldest run first.
// One whose journal another running program still writes is left to it.
std::vector<Pfad> offene_ausgaenge(const Pfad& ordner, const Pfad& eigenes);

// Reads an outbox from a position on, one whole line at a time; a file still
// being written is followed as it grows.
class AusgangLeser {
public:
    AusgangLeser() = default;
    ~AusgangLeser();
    AusgangLeser(const AusgangLeser&) = delete;
    AusgangLeser& operator=(const AusgangLeser&) = delete;

    bool oeffnen(const Pfad& pfad, uint64_t ab);
    void schliessen();
    bool offen() const { return datei_ != nullptr; }
    const Pfad& pfad() const { return pfad_; }
    // The next whole line; false when none waits now. A line cut off by a
    // crash or a full disk (no end, or its object unclosed) is skipped.
    bool naechste(AusgangNachricht& n);
    // Where the whole lines read so far end; beyond it, at most a line not yet finished.
    uint64_t position() const { return position_; }
    // Reads again from `ab` (after a lost connection: from the oldest unacknowledged).
    void zurueck(uint64_t ab);

private:
    Pfad pfad_;
    std::FILE* datei_ = nullptr;
    std::string puffer_;
    size_t anfang_ = 0;     // the next line's start in puffer_
    uint64_t position_ = 0; // the file offset of puffer_[anfang_]
    bool ueberlang_ = false;
};
