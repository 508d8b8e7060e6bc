#pragma once
// The site's store: every live telegram of our receiver and of the followed
// ones, the connection rows and the resets, in an SQLite database beside the
// journals. The journal's writer thread writes it in the journal's batches;
// at start the overview is rebuilt from it, and the histories read it. One
// store per site (the folder the program starts in); one program writes it.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "calllog/journal.h"
#include "calllog/telegram.h"
#include "common/datei.h"
#include "pruefung/pruefung.h"

struct sqlite3;
struct sqlite3_stmt;

// The layout's version in the database's user_version; a newer one is not ours to read.
// 2 added the inspections and their hand verdicts; a store of 1 is upgraded when opened.
constexpr int ARCHIV_VERSION = 2;

// An inspection as stored.
struct Pruefungseintrag {
    int64_t id = 0;
    Pruefdaten daten;    // with its start and end (0 while it runs)
    std::string urteil;  // the overall verdict's word when it ended, "" while it runs
};

// A stored telegram as it is read back.
struct ArchivTelegramm {
    Telegramm t;             // t.name is NAME_UNBEKANNT: the name is `name`
    std::string name;        // UTF-8; empty when our own receiver's directory knew none
    int64_t name_nr = -1;    // the name's number in the store, -1 none
    std::string empfaenger;  // empty for our own receiver
    bool dieser_lauf = false;  // our own receiver's, in this run
    uint64_t folge = 0;      // its place in the store, in the order it arrived
};

class Archiv : public Journal::Ablage {
public:
    // "ZEV_archiv_<kennung>.sqlite": the file of the site whose folder has this key.
    static std::string dateiname(const std::string& kennung);

    // Opens the store at `datei` for the site in the folder `standort`
    // (UTF-8), for the run `lauf`. A store that cannot be read, that is of a
    // newer version or of another site is moved aside (said on stderr) and a
    // new one begun. None, said on stderr, when another program writes it or
    // none can be made.
    static std::unique_ptr<Archiv> oeffnen(const Pfad& datei, const std::string& standort, const std::string& lauf);
    ~Archiv() override;
    Archiv(const Archiv&) = delete;
    Archiv& operator=(const Archiv&) = delete;

    // Every telegram since the last reset, in the order they arrived. False
    // when the store turned out broken on the way: it is moved aside, a new
    // one begun, and what was handed so far is to be forgotten.
    bool wiedergeben(const std::function<void(const ArchivTelegramm&)>& nimm);
    // The telegrams from `adresse` since the last reset that came after
    // `nach` (a `folge`), but not our own receiver's of this run, which the
    // log table holds; `nach` becomes the last one looked at. Nothing while
    // the writer is at work: the caller asks again.
    void verlauf(uint32_t adresse, uint64_t& nach, const std::function<void(const ArchivTelegramm&)>& nimm);

    // The site's inspections, oldest first.
    std::vector<Pruefungseintrag> pruefungen();
    // Ends the running inspection at `daten.beginn_ms` with the verdict
    // `urteil_der_alten` and begins one with `daten`: its id, or -1 when
    // the store cannot be written.
    int64_t pruefung_beginnen(const Pruefdaten& daten, const std::string& urteil_der_alten);
    // The hand verdicts of an inspection, in the order they were set.
    std::vector<Handurteil> handurteile(int64_t pruefung);
    bool handurteil_schreiben(int64_t pruefung, const Handurteil& h);

    // On the writer thread.
    void schreiben(const std::vector<Journal::Eintrag>& eintraege) override;
    void sichern() override;

    const Pfad& datei() const { return datei_; }

private:
    Archiv(Pfad datei, std::string standort, std::string lauf);
    // Opens the file and makes it ready for this run. 0 when it is, else
    // SQLite's answer; `grund` says why a store that is there cannot be used.
    int beginnen(std::string& grund);
    void schliessen();
    // Moves the file aside and begins a new one; false when none can be had.
    bool neu_beginnen(const std::string& grund);
    bool anlegen();
    // Brings a store of an older layout to this one's.
    int erneuern(int64_t version);
    int64_t nummer(std::unordered_map<std::string, int64_t>& tabelle, std::vector<std::string>* texte,
                   const char* sql, const std::string& text, int64_t empfaenger = -1);
    void lesen(sqlite3_stmt* abfrage, const std::function<void(const ArchivTelegramm&)>& nimm);
    void aufgeben(const std::string& grund);

    sqlite3* db_ = nullptr;
    const Pfad datei_;
    const std::string standort_, lauf_name_;
    // The writer thread and the histories share the one connection.
    std::mutex mutex_;
    bool aus_ = false;
    int64_t lauf_ = 0;     // this run's row in laeufe
    uint64_t eigene_ = 0;  // our own receiver's telegrams of this run
    sqlite3_stmt *telegramm_ = nullptr, *verbindung_ = nullptr, *marke_ = nullptr, *verlauf_ = nullptr;
    // Names, receivers and their runs, each stored once; the ids as stored.
    std::unordered_map<std::string, int64_t> namen_, empfaenger_, laeufe_;
    std::vector<std::string> namen_text_, empfaenger_text_;
};

// Whether the store is broken by what SQLite says (a corrupt page, no database at all).
bool archiv_kaputt(int sqlite_fehler);
