/*
 * Stores a site's telegrams, connection lines, resets and inspections in an SQLite database and
 * reads them back. oeffnen() yields a ready store or null: beginnen() checks the file, loads the
 * small tables, registers this run and prepares the statements. schreiben() then adds batches,
 * each in one transaction, and sichern() takes them to the disk, while wiedergeben() and verlauf()
 * read rows back through lesen(). Methods called from outside on an open store take the mutex and
 * do nothing while db_ is null or aus_ is set. A damaged file is moved aside and a new one begun,
 * at opening or in wiedergeben(); other write errors end storing for the rest of the run.
 */
#include "archiv/archiv.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>
#include <system_error>

#include "common/ortszeit.h"
#include "common/programm.h"

namespace {

// "ZEVA": a database of this program.
constexpr int ANWENDUNG = 0x5A455641;

// Rows are appended in arrival order: the rowid is that order, and no index
// is kept beside it (a history reads its range since the last reset).
const char LAYOUT[] = R"(
CREATE TABLE standort(pfad TEXT NOT NULL);
CREATE TABLE empfaenger(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE laeufe(id INTEGER PRIMARY KEY, empfaenger INTEGER NOT NULL, name TEXT NOT NULL, UNIQUE(empfaenger, name));
CREATE TABLE namen(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE telegramme(zeit INTEGER NOT NULL, adresse INTEGER NOT NULL, status INTEGER NOT NULL,
  rufart INTEGER NOT NULL, signal INTEGER NOT NULL, empfaenger INTEGER NOT NULL, lauf INTEGER NOT NULL,
  nr INTEGER NOT NULL, name INTEGER);
CREATE TABLE verbindungen(zeit INTEGER NOT NULL, lauf INTEGER NOT NULL, text TEXT NOT NULL);
CREATE TABLE ruecksetzungen(zeit INTEGER NOT NULL, lauf INTEGER NOT NULL, bis INTEGER NOT NULL);
)";

// Version 2: the inspections and the verdicts set by hand.
const char LAYOUT_2[] = R"(
CREATE TABLE pruefungen(id INTEGER PRIMARY KEY, beginn INTEGER NOT NULL, ende INTEGER,
  objekt_name TEXT NOT NULL, objekt_adresse TEXT NOT NULL, auftraggeber TEXT NOT NULL,
  pruefer_name TEXT NOT NULL, pruefer_firma TEXT NOT NULL, pruefer_qualifikation TEXT NOT NULL,
  art TEXT NOT NULL, grundlage TEXT NOT NULL, naechste TEXT NOT NULL, urteil TEXT);
CREATE TABLE handurteile(pruefung INTEGER NOT NULL, zeit INTEGER NOT NULL, name TEXT NOT NULL,
  adresse INTEGER NOT NULL, urteil TEXT NOT NULL, bemerkung TEXT NOT NULL);
)";

// The verdicts as the store spells them.
const char* const URTEIL_CODE[] = {"bestanden", "mangel", "nicht_geprueft"};

// lesen() fetches these columns by position, 0 to 8: a change here has to be made there too. The
// space at the end is for the WHERE clause that follows.
const char SPALTEN[] = "SELECT rowid, zeit, adresse, status, rufart, signal, empfaenger, lauf, name FROM telegramme ";
// The highest rowid covered by a reset. Without a reset it is 0, so every row counts.
const char SEIT_RUECKSETZUNG[] = "(SELECT coalesce(max(bis), 0) FROM ruecksetzungen)";

int64_t jetzt_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Runs several statements separated by semicolons and stops at the first that fails; a transaction
// begun before it stays open, so the caller has to roll back.
int ausfuehren(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The first column of the first row, or `sonst`.
int64_t zahl(sqlite3* db, const char* sql, int& fehler, int64_t sonst = 0)
{
    sqlite3_stmt* s = nullptr;
    fehler = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    int64_t wert = sonst;
    if (fehler == SQLITE_OK) {
        fehler = sqlite3_step(s);
        if (fehler == SQLITE_ROW) {
            // NULL reads as 0, as with max(rowid) of an empty table.
            wert = sqlite3_column_int64(s, 0);
            // Neither a row nor the end of the rows is an error: callers compare with SQLITE_OK.
            fehler = SQLITE_OK;
        } else if (fehler == SQLITE_DONE) {
            fehler = SQLITE_OK;
        }
    }
    sqlite3_finalize(s);
    return wert;
}

std::string text_von(sqlite3_stmt* s, int spalte)
{
    // The text is fetched before its length, because sqlite3_column_bytes() then refers to the
    // UTF-8 form. Taking the length keeps embedded zero bytes; NULL becomes an empty string.
    const unsigned char* t = sqlite3_column_text(s, spalte);
    return t ? std::string(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(s, spalte))) : std::string();
}

} // namespace

bool archiv_kaputt(int fehler)
{
    // Extended codes carry the primary code in their low byte: 267 & 0xff is 11, SQLITE_CORRUPT.
    fehler &= 0xff;
    return fehler == SQLITE_CORRUPT || fehler == SQLITE_NOTADB;
}

std::string Archiv::dateiname(const std::string& kennung)
{
    return "ZEV_archiv_" + kennung + ".sqlite";
}

// Keeps the names only; the file is first touched in beginnen().
Archiv::Archiv(Pfad datei, std::string standort, std::string lauf)
    : datei_(std::move(datei)), standort_(std::move(standort)), lauf_name_(std::move(lauf))
{
}

Archiv::~Archiv()
{
    schliessen();
}

void Archiv::schliessen()
{
    // Statements go first: sqlite3_close() refuses while one of them is left. Finalizing a null
    // pointer does nothing, so this also suits a start that broke off halfway.
    for (sqlite3_stmt* s : {telegramm_, verbindung_, marke_, verlauf_})
        sqlite3_finalize(s);
    telegramm_ = verbindung_ = marke_ = verlauf_ = nullptr;
    if (db_)
        sqlite3_close(db_);
    db_ = nullptr;
    // The numbers belong to the file just closed. With them emptied, beginnen() can run again on
    // the same object, as neu_beginnen() does.
    namen_.clear();
    empfaenger_.clear();
    laeufe_.clear();
    namen_text_.clear();
    empfaenger_text_.clear();
}

// Three outcomes: an open store, a file moved aside with a new one in its place, or null with a
// message, in which case the run goes on without a store.
std::unique_ptr<Archiv> Archiv::oeffnen(const Pfad& datei, const std::string& standort, const std::string& lauf)
{
    std::unique_ptr<Archiv> a(new Archiv(datei, standort, lauf));
    std::error_code ec;
    // A failure is not looked at here; opening the file then fails and is reported below.
    std::filesystem::create_directories(datei.parent_path(), ec);
    std::string grund;
    const int fehler = a->beginnen(grund);
    if (fehler == SQLITE_OK)
        return a;
    // A reason is set where the file itself is unusable. Without one it may be sound but locked or
    // out of reach, and must stay where it is.
    if (!grund.empty())
        return a->neu_beginnen(grund) ? std::move(a) : nullptr;
    a->schliessen();
    if ((fehler & 0xff) == SQLITE_BUSY || (fehler & 0xff) == SQLITE_LOCKED)
        std::fprintf(stderr,
                     ZEV_PROGRAMM ": den Speicher %s schreibt schon ein anderes Programm an diesem Standort; dieser Lauf kommt nicht hinein\n",
                     datei.u8string().c_str());
    else
        std::fprintf(stderr, ZEV_PROGRAMM ": kann den Speicher %s nicht öffnen: %s; dieser Lauf kommt nicht hinein\n",
                     datei.u8string().c_str(), sqlite3_errstr(fehler));
    return nullptr;
}

// Returns SQLITE_OK or the code of the first failure, with `grund` filled if the file should be
// moved aside. After a failure db_ may still be open, and the caller closes it. The checks stand
// before the steps that write, so a foreign or newer file is not altered.
int Archiv::beginnen(std::string& grund)
{
    int fehler = sqlite3_open_v2(datei_.u8string().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (fehler != SQLITE_OK)
        return fehler;
    // From here on codes may be extended ones, so comparisons need the low byte.
    sqlite3_extended_result_codes(db_, 1);
    // Another program that has the store open answers at once: we never wait for it.
    sqlite3_busy_timeout(db_, 0);
    // Held from the first access until the end: no second program writes
    // beside us, and no shared memory file is needed.
    if ((fehler = ausfuehren(db_, "PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK)
        return fehler;
    // Opening does not read the file yet. This first access shows whether it is a database at all
    // and whether another program holds it.
    const int64_t version = zahl(db_, "PRAGMA user_version", fehler);
    if (archiv_kaputt(fehler)) {
        grund = sqlite3_errstr(fehler);
        return fehler;
    }
    if (fehler != SQLITE_OK)
        return fehler;
    const int64_t anwendung = zahl(db_, "PRAGMA application_id", fehler);
    const int64_t tabellen = zahl(db_, "SELECT count(*) FROM sqlite_schema", fehler);
    if (fehler != SQLITE_OK) {
        if (archiv_kaputt(fehler))
            grund = sqlite3_errstr(fehler);
        return fehler;
    }
    // A new file has no tables and no mark yet, so the mark is judged only where tables exist.
    if (tabellen > 0 && anwendung != ANWENDUNG) {
        grund = "keine Datenbank dieses Programms";
        return SQLITE_NOTADB;
    }
    // Its layout is unknown here; the reason has it moved aside rather than written to.
    if (version > ARCHIV_VERSION) {
        grund = "von einer neueren Version (" + std::to_string(version) + ")";
        return SQLITE_NOTADB;
    }
    // Comes after the checks because the mode is stored in the file, and after the exclusive
    // locking because that order is what spares the shared memory file.
    if ((fehler = ausfuehren(db_, "PRAGMA journal_mode=WAL")) != SQLITE_OK) {
        if (archiv_kaputt(fehler))
            grund = sqlite3_errstr(fehler);
        return fehler;
    }
    if (tabellen > 0) {
        // A kill at the wrong moment leaves a database SQLite mends itself;
        // what is cut short or overwritten shows here, before the walk is read.
        sqlite3_stmt* s = nullptr;
        // The argument 1 ends the check at the first problem found.
        fehler = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &s, nullptr);
        std::string ergebnis;
        if (fehler == SQLITE_OK && (fehler = sqlite3_step(s)) == SQLITE_ROW) {
            ergebnis = text_von(s, 0);
            fehler = SQLITE_OK;
        }
        sqlite3_finalize(s);
        // The statement itself succeeds even when it reports damage; its text is what tells, so it
        // is turned into an error code.
        if (fehler == SQLITE_OK && ergebnis != "ok")
            fehler = SQLITE_CORRUPT;
        if (fehler != SQLITE_OK) {
            // A mere read error leaves the reason empty, and the file stays in place.
            if (archiv_kaputt(fehler) || ergebnis.size())
                grund = ergebnis.empty() ? sqlite3_errstr(fehler) : ergebnis;
            return fehler;
        }
        sqlite3_stmt* o = nullptr;
        std::string ort;
        bool gelesen = false;
        if (sqlite3_prepare_v2(db_, "SELECT pfad FROM standort", -1, &o, nullptr) == SQLITE_OK
            && sqlite3_step(o) == SQLITE_ROW) {
            ort = text_von(o, 0);
            gelesen = true;
        }
        sqlite3_finalize(o);
        if (!gelesen) {
            grund = "ohne Standort";
            return SQLITE_CORRUPT;
        }
        // A store belongs to one site; another's is set aside, not continued.
        if (ort != standort_) {
            grund = "vom Standort " + ort;
            return SQLITE_CORRUPT;
        }
        // A failed upgrade gives no reason: the file keeps its old layout and its place, and this
        // run goes without.
        if (version < ARCHIV_VERSION && (fehler = erneuern(version)) != SQLITE_OK)
            return fehler;
    } else if (!anlegen()) {
        return sqlite3_errcode(db_);
    }
    // Commits reach the system at once (a kill loses nothing committed);
    // sichern() takes them to the disk itself.
    ausfuehren(db_, "PRAGMA synchronous=NORMAL");
    // Commits then do not pause to copy the log into the database; it grows until sichern() does
    // so.
    ausfuehren(db_, "PRAGMA wal_autocheckpoint=0");
    // The names, receivers and runs are few: read once, then kept.
    for (const auto& [sql, tabelle, texte] :
         {std::tuple{"SELECT id, name FROM namen", &namen_, &namen_text_},
          std::tuple{"SELECT id, name FROM empfaenger", &empfaenger_, &empfaenger_text_},
          std::tuple{"SELECT id, empfaenger || char(10) || name FROM laeufe", &laeufe_,
                     static_cast<std::vector<std::string>*>(nullptr)}}) {
        sqlite3_stmt* s = nullptr;
        fehler = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
        while (fehler == SQLITE_OK && (fehler = sqlite3_step(s)) == SQLITE_ROW) {
            const int64_t id = sqlite3_column_int64(s, 0);
            const std::string text = text_von(s, 1);
            // The text is the key that nummer() looks up. For runs it is the receiver's number, a
            // line feed and the name, so two receivers may have runs of the same name.
            tabelle->emplace(text, id);
            if (texte) {
                // The vector is indexed by id: id 5 needs six places, and ids that do not occur
                // leave empty strings.
                if (texte->size() <= size_t(id))
                    texte->resize(size_t(id) + 1);
                (*texte)[size_t(id)] = text;
            }
            // Keeps the loop going. It ends with SQLITE_DONE when all rows are read; anything
            // else, a failed prepare included, is an error.
            fehler = SQLITE_OK;
        }
        sqlite3_finalize(s);
        if (fehler != SQLITE_DONE) {
            if (archiv_kaputt(fehler))
                grund = sqlite3_errstr(fehler);
            return fehler;
        }
    }
    if ((fehler = ausfuehren(db_, "BEGIN IMMEDIATE")) != SQLITE_OK)
        return fehler;
    // A run started in the same second as one before gets a number, as its journal does.
    std::string lauf = lauf_name_;
    // Receiver 0 is our own. If a run "R" and a run "R_2" exist, this one becomes "R_3".
    for (int n = 2; laeufe_.count("0\n" + lauf); ++n)
        lauf = lauf_name_ + "_" + std::to_string(n);
    // nummer() binds the text to ?1 and the receiver to ?2, hence the swapped order.
    lauf_ = nummer(laeufe_, nullptr, "INSERT INTO laeufe(empfaenger, name) VALUES(?2, ?1)", lauf, 0);
    if (lauf_ < 0 || (fehler = ausfuehren(db_, "COMMIT")) != SQLITE_OK) {
        // Read before the ROLLBACK, which would replace it. Should it say SQLITE_OK all the same,
        // a general error is returned so that the failure is not taken for success.
        fehler = sqlite3_errcode(db_);
        ausfuehren(db_, "ROLLBACK");
        return fehler == SQLITE_OK ? SQLITE_ERROR : fehler;
    }
    const std::string seit = SEIT_RUECKSETZUNG;
    // Prepared once and reused for every row. The mark takes the highest rowid at the moment it is
    // written. The history starts behind the later of the caller's position and the last reset,
    // ends at ?4, and leaves out our own telegrams of this run, which the history window takes
    // from the log.
    for (const auto& [s, sql] : {std::pair{&telegramm_, std::string("INSERT INTO telegramme VALUES(?,?,?,?,?,?,?,?,?)")},
                                 std::pair{&verbindung_, std::string("INSERT INTO verbindungen VALUES(?,?,?)")},
                                 std::pair{&marke_, std::string("INSERT INTO ruecksetzungen VALUES(?, ?, "
                                                                "(SELECT coalesce(max(rowid), 0) FROM telegramme))")},
                                 std::pair{&verlauf_, SPALTEN + std::string("WHERE rowid > max(?1, ") + seit
                                                          + ") AND rowid <= ?4 AND adresse = ?2 AND NOT (empfaenger = 0 AND lauf = ?3)"}})
        if ((fehler = sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, s, nullptr)) != SQLITE_OK)
            return fehler;
    return SQLITE_OK;
}

// Tables, application mark, version and site are written in one transaction. A kill in between
// leaves a database without tables, which the next start treats as new.
bool Archiv::anlegen()
{
    const std::string sql = "BEGIN;" + std::string(LAYOUT) + LAYOUT_2 + "PRAGMA application_id=" + std::to_string(ANWENDUNG)
                            + ";PRAGMA user_version=" + std::to_string(ARCHIV_VERSION) + ";";
    if (ausfuehren(db_, sql.c_str()) != SQLITE_OK) {
        ausfuehren(db_, "ROLLBACK");
        return false;
    }
    sqlite3_stmt* s = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "INSERT INTO standort VALUES(?1)", -1, &s, nullptr) == SQLITE_OK
              && sqlite3_bind_text(s, 1, standort_.c_str(), int(standort_.size()), SQLITE_TRANSIENT) == SQLITE_OK
              && sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    ok = ok && ausfuehren(db_, "COMMIT") == SQLITE_OK;
    if (!ok)
        ausfuehren(db_, "ROLLBACK");
    return ok;
}

// Adds what the file's version lacks: version 1 gets the inspection tables, then the new number.
// Both happen in one transaction, so the number does not promise tables that are missing. A
// further version needs its own condition here.
int Archiv::erneuern(int64_t version)
{
    std::string sql = "BEGIN IMMEDIATE;";
    if (version < 2)
        sql += LAYOUT_2;
    sql += "PRAGMA user_version=" + std::to_string(ARCHIV_VERSION) + ";COMMIT;";
    const int fehler = ausfuehren(db_, sql.c_str());
    // A statement that fails midway leaves the transaction open.
    if (fehler != SQLITE_OK)
        ausfuehren(db_, "ROLLBACK");
    return fehler;
}

// Returns the inspections in the order they were begun. A running one has 0 as its end and an
// empty verdict; with the store off the list is empty.
std::vector<Pruefungseintrag> Archiv::pruefungen()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Pruefungseintrag> liste;
    if (!db_ || aus_)
        return liste;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT id, beginn, coalesce(ende, 0), objekt_name, objekt_adresse, auftraggeber, "
                                "pruefer_name, pruefer_firma, pruefer_qualifikation, art, grundlage, naechste, "
                                "coalesce(urteil, '') FROM pruefungen ORDER BY id",
                           -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW) {
            Pruefungseintrag p;
            p.id = sqlite3_column_int64(s, 0);
            p.daten.beginn_ms = sqlite3_column_int64(s, 1);
            p.daten.ende_ms = sqlite3_column_int64(s, 2);
            int spalte = 3;
            // The order of these fields has to match columns 3 to 12 of the query.
            for (std::string* feld : {&p.daten.objekt_name, &p.daten.objekt_adresse, &p.daten.auftraggeber,
                                      &p.daten.pruefer_name, &p.daten.pruefer_firma, &p.daten.pruefer_qualifikation,
                                      &p.daten.art, &p.daten.grundlage, &p.daten.naechste, &p.urteil})
                *feld = text_von(s, spalte++);
            liste.push_back(std::move(p));
        }
    sqlite3_finalize(s);
    return liste;
}

// Ends the open inspection and begins the new one in a single transaction, so that there is
// neither a gap nor two open at once. Returns the new id, or -1 if nothing was changed.
int64_t Archiv::pruefung_beginnen(const Pruefdaten& d, const std::string& urteil_der_alten)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_ || aus_)
        return -1;
    if (ausfuehren(db_, "BEGIN IMMEDIATE") != SQLITE_OK)
        return -1;
    sqlite3_stmt* ende = nullptr;
    // Matches no row when no inspection is open, which counts as success too. The old one ends at
    // the very moment the new one begins.
    bool ok = sqlite3_prepare_v2(db_, "UPDATE pruefungen SET ende = ?1, urteil = ?2 WHERE ende IS NULL", -1, &ende,
                                 nullptr) == SQLITE_OK
              && sqlite3_bind_int64(ende, 1, d.beginn_ms) == SQLITE_OK
              && sqlite3_bind_text(ende, 2, urteil_der_alten.c_str(), int(urteil_der_alten.size()), SQLITE_TRANSIENT)
                     == SQLITE_OK
              && sqlite3_step(ende) == SQLITE_DONE;
    sqlite3_finalize(ende);
    sqlite3_stmt* neu = nullptr;
    ok = ok
         && sqlite3_prepare_v2(db_, "INSERT INTO pruefungen(beginn, objekt_name, objekt_adresse, auftraggeber, "
                                    "pruefer_name, pruefer_firma, pruefer_qualifikation, art, grundlage, naechste) "
                                    "VALUES(?,?,?,?,?,?,?,?,?,?)",
                               -1, &neu, nullptr) == SQLITE_OK
         && sqlite3_bind_int64(neu, 1, d.beginn_ms) == SQLITE_OK;
    // Parameter 1 is the beginning, so the nine texts take 2 to 10 in the order of the column
    // list. End and verdict are left NULL, which marks the inspection as open.
    int spalte = 2;
    for (const std::string* feld : {&d.objekt_name, &d.objekt_adresse, &d.auftraggeber, &d.pruefer_name,
                                    &d.pruefer_firma, &d.pruefer_qualifikation, &d.art, &d.grundlage, &d.naechste})
        ok = ok && sqlite3_bind_text(neu, spalte++, feld->c_str(), int(feld->size()), SQLITE_TRANSIENT) == SQLITE_OK;
    ok = ok && sqlite3_step(neu) == SQLITE_DONE;
    sqlite3_finalize(neu);
    // Means something only if the insertion succeeded, hence the check of `ok` before it is
    // returned.
    const int64_t id = sqlite3_last_insert_rowid(db_);
    if (ok && ausfuehren(db_, "COMMIT") == SQLITE_OK)
        return id;
    ausfuehren(db_, "ROLLBACK");
    return -1;
}

// Gives the verdicts in the order they were written, so a later one on the same participant comes
// after the earlier.
std::vector<Handurteil> Archiv::handurteile(int64_t pruefung)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Handurteil> liste;
    if (!db_ || aus_)
        return liste;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT zeit, name, adresse, urteil, bemerkung FROM handurteile WHERE pruefung = ?1 "
                                "ORDER BY rowid",
                           -1, &s, nullptr) == SQLITE_OK
        && sqlite3_bind_int64(s, 1, pruefung) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW) {
            Handurteil h;
            h.zeit_ms = sqlite3_column_int64(s, 0);
            h.name = text_von(s, 1);
            h.adresse = uint32_t(sqlite3_column_int64(s, 2));
            const std::string code = text_von(s, 3);
            bool bekannt = false;
            // The place in URTEIL_CODE is the value of the enum: both have to keep the same order,
            // and a new verdict needs this bound raised.
            for (int u = 0; u < 3; ++u)
                if (code == URTEIL_CODE[u]) {
                    h.urteil = Urteil(u);
                    bekannt = true;
                }
            h.bemerkung = text_von(s, 4);
            // A row with an unknown spelling is left out instead of being shown with a verdict
            // nobody gave.
            if (bekannt)
                liste.push_back(std::move(h));
        }
    sqlite3_finalize(s);
    return liste;
}

// Adds a row and changes none, so earlier verdicts on the same participant remain. The single
// statement commits by itself.
bool Archiv::handurteil_schreiben(int64_t pruefung, const Handurteil& h)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_ || aus_)
        return false;
    sqlite3_stmt* s = nullptr;
    // The enum serves as index here. The spelling is a constant, so it can be bound without a
    // copy.
    const char* code = URTEIL_CODE[int(h.urteil)];
    const bool ok =
        sqlite3_prepare_v2(db_, "INSERT INTO handurteile VALUES(?,?,?,?,?,?)", -1, &s, nullptr) == SQLITE_OK
        && sqlite3_bind_int64(s, 1, pruefung) == SQLITE_OK && sqlite3_bind_int64(s, 2, h.zeit_ms) == SQLITE_OK
        && sqlite3_bind_text(s, 3, h.name.c_str(), int(h.name.size()), SQLITE_TRANSIENT) == SQLITE_OK
        && sqlite3_bind_int64(s, 4, h.adresse) == SQLITE_OK
        && sqlite3_bind_text(s, 5, code, -1, SQLITE_STATIC) == SQLITE_OK
        && sqlite3_bind_text(s, 6, h.bemerkung.c_str(), int(h.bemerkung.size()), SQLITE_TRANSIENT) == SQLITE_OK
        && sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    return ok;
}

// Moves the file aside under a name with the local time and begins a new one at the old path.
// Callers that share the object hold the mutex; it is not taken here.
bool Archiv::neu_beginnen(const std::string& grund)
{
    // The file has to be closed before it is renamed, and the numbers cached from it must not
    // reach the new one.
    schliessen();
    char zeit[32];
    const std::tm jetzt = ortszeit(std::time(nullptr));
    std::strftime(zeit, sizeof zeit, "%Y_%m_%d_%H%M%S", &jetzt);
    Pfad weg = datei_;
    weg += std::string(".beiseite_") + zeit;
    std::error_code ec;
    // Two in the same second get "_2", "_3" and so on. The name is built from datei_ each time, so
    // the numbers do not pile up; the search ends at "_99".
    for (int n = 2; std::filesystem::exists(weg, ec) && n < 100; ++n)
        weg = Pfad(datei_) += std::string(".beiseite_") + zeit + "_" + std::to_string(n);
    std::filesystem::rename(datei_, weg, ec);
    // Its log goes with it: it belongs to that file, not to the new one.
    for (const char* beilage : {"-wal", "-journal"}) {
        // Its own error code, so that `ec` still tells whether the database itself could be moved.
        std::error_code e;
        if (std::filesystem::exists(Pfad(datei_) += beilage, e))
            std::filesystem::rename(Pfad(datei_) += beilage, Pfad(weg) += beilage, e);
    }
    std::fprintf(stderr, ZEV_PROGRAMM ": der Speicher %s ist nicht zu gebrauchen (%s); er liegt nun als %s beiseite, ein neuer beginnt\n",
                 datei_.u8string().c_str(), grund.c_str(), weg.filename().u8string().c_str());
    if (ec) {
        std::fprintf(stderr, ZEV_PROGRAMM ": kann den Speicher %s nicht beiseitelegen: %s; dieser Lauf kommt nicht hinein\n",
                     datei_.u8string().c_str(), ec.message().c_str());
        return false;
    }
    std::string noch;
    // A reason found now is not followed up with another move, so this cannot go round in circles.
    const int fehler = beginnen(noch);
    if (fehler != SQLITE_OK) {
        schliessen();
        std::fprintf(stderr, ZEV_PROGRAMM ": kann den Speicher %s nicht anlegen: %s; dieser Lauf kommt nicht hinein\n",
                     datei_.u8string().c_str(), sqlite3_errstr(fehler));
        return false;
    }
    return true;
}

// Returns the number of a text, inserting it if it is new, or -1 on an error. A miss in the table
// means it is not in the file either, since all rows were loaded at the start and no other program
// writes.
int64_t Archiv::nummer(std::unordered_map<std::string, int64_t>& tabelle, std::vector<std::string>* texte,
                       const char* sql, const std::string& text, int64_t empfaenger)
{
    // A negative receiver means the text alone is the key. For receiver 3 the key is "3", a line
    // feed and the text, as beginnen() loads it.
    const std::string schluessel = empfaenger < 0 ? text : std::to_string(empfaenger) + "\n" + text;
    if (const auto it = tabelle.find(schluessel); it != tabelle.end())
        return it->second;
    sqlite3_stmt* s = nullptr;
    bool ok = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) == SQLITE_OK
              && sqlite3_bind_text(s, 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK
              && (empfaenger < 0 || sqlite3_bind_int64(s, 2, empfaenger) == SQLITE_OK) && sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    if (!ok)
        return -1;
    // The id columns are INTEGER PRIMARY KEY, so the rowid is the id.
    const int64_t id = sqlite3_last_insert_rowid(db_);
    // Kept before the transaction is committed. That holds because a batch that is rolled back
    // also ends the store for this run.
    tabelle.emplace(schluessel, id);
    if (texte) {
        if (texte->size() <= size_t(id))
            texte->resize(size_t(id) + 1);
        (*texte)[size_t(id)] = text;
    }
    return id;
}

// Passes the rows of a bound statement to `nimm` one by one and throws if reading fails. The
// caller resets or finalizes the statement. One record is reused for all rows, so `nimm` has to
// copy what it wants to keep.
void Archiv::lesen(sqlite3_stmt* s, const std::function<void(const ArchivTelegramm&)>& nimm)
{
    ArchivTelegramm a;
    int fehler;
    while ((fehler = sqlite3_step(s)) == SQLITE_ROW) {
        a.folge = uint64_t(sqlite3_column_int64(s, 0));
        const int64_t zeit = sqlite3_column_int64(s, 1);
        // Rounds down for times before 1970 as well: -1 ms becomes second -1 and 999 ms. Plain
        // division would give second 0 and leave -1, which does not fit the unsigned field.
        a.t.zeit = time_t(zeit >= 0 ? zeit / 1000 : (zeit - 999) / 1000);
        a.t.ms = uint16_t(zeit - int64_t(a.t.zeit) * 1000);
        a.t.adresse = uint32_t(sqlite3_column_int64(s, 2));
        a.t.status = uint8_t(sqlite3_column_int(s, 3));
        a.t.modus = uint8_t(sqlite3_column_int(s, 4));
        a.t.rssi = uint8_t(sqlite3_column_int(s, 5));
        const int64_t empfaenger = sqlite3_column_int64(s, 6);
        // The run's number alone decides here, not its name; followed receivers have numbers above
        // 0.
        a.dieser_lauf = empfaenger == 0 && sqlite3_column_int64(s, 7) == lauf_;
        // NULL stands for an unknown sender. A number without a loaded text is treated alike.
        const int64_t name = sqlite3_column_type(s, 8) == SQLITE_NULL ? -1 : sqlite3_column_int64(s, 8);
        a.name_nr = name >= 0 && size_t(name) < namen_text_.size() ? name : -1;
        if (a.name_nr >= 0)
            a.name = namen_text_[size_t(name)];
        else
            a.name.clear();
        a.empfaenger = empfaenger > 0 && size_t(empfaenger) < empfaenger_text_.size()
                           ? empfaenger_text_[size_t(empfaenger)]
                           : std::string();
        // A followed receiver's row without its receiver is none of ours to show.
        if (empfaenger > 0 && a.empfaenger.empty())
            continue;
        nimm(a);
    }
    // The exception merely carries SQLite's code; wiedergeben() takes it out again to tell damage
    // from other errors.
    if (fehler != SQLITE_DONE)
        throw std::system_error(fehler, std::generic_category(), sqlite3_errstr(fehler));
}

// Hands over all rows since the last reset, of earlier runs and followed receivers too. False
// means it broke off, and `nimm` may already have received some rows; with the store off there is
// nothing to replay and the result is true.
bool Archiv::wiedergeben(const std::function<void(const ArchivTelegramm&)>& nimm)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_ || aus_)
        return true;
    sqlite3_stmt* s = nullptr;
    const std::string sql = SPALTEN + std::string("WHERE rowid > ") + SEIT_RUECKSETZUNG;
    int fehler = sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
    try {
        if (fehler != SQLITE_OK)
            throw std::system_error(fehler, std::generic_category(), sqlite3_errstr(fehler));
        lesen(s, nimm);
        sqlite3_finalize(s);
        return true;
    } catch (const std::system_error& e) {
        // Has to happen before neu_beginnen(), whose close would fail with a statement left over.
        sqlite3_finalize(s);
        fehler = e.code().value();
        if (archiv_kaputt(fehler)) {
            // neu_beginnen() has already reported its failure, so the flag is set directly,
            // without the message of aufgeben().
            if (!neu_beginnen(sqlite3_errstr(fehler)))
                aus_ = true;
        } else {
            aufgeben(sqlite3_errstr(fehler));
        }
        return false;
    }
}

// Hands over an address's rows since position `nach` and moves the position on. If the mutex is
// taken, it returns with `nach` unchanged, so nothing is skipped.
void Archiv::verlauf(uint32_t adresse, uint64_t& nach, const std::function<void(const ArchivTelegramm&)>& nimm)
{
    // The window never waits for the writer (a disk that stalls): what is
    // new comes at the next call.
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || !db_ || aus_)
        return;
    int fehler;
    // The end is fixed before reading. With `nach` at 500 and 620 as the highest rowid, rows 501
    // to 620 are searched and `nach` becomes 620, even if only two of them match: the rest need
    // not be searched again.
    const int64_t bis = zahl(db_, "SELECT max(rowid) FROM telegramme", fehler, 0);
    if (fehler != SQLITE_OK || uint64_t(bis) <= nach)
        return;
    // A statement that has been stepped accepts new values only after a reset.
    sqlite3_reset(verlauf_);
    sqlite3_bind_int64(verlauf_, 1, int64_t(nach));
    sqlite3_bind_int64(verlauf_, 2, adresse);
    sqlite3_bind_int64(verlauf_, 3, lauf_);
    sqlite3_bind_int64(verlauf_, 4, bis);
    try {
        lesen(verlauf_, nimm);
    } catch (const std::system_error&) {
        // What could not be read is missing from the history, not from the store.
    }
    // Ends the read, which would otherwise stay open on the connection. The position moves on
    // after an error as well, so the same spot is not tried again at every call.
    sqlite3_reset(verlauf_);
    nach = uint64_t(bis);
}

// Writes a batch in the order given, wholly or not at all. The first error ends the loop and the
// store for this run.
void Archiv::schreiben(const std::vector<Journal::Eintrag>& eintraege)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_ || aus_ || eintraege.empty())
        return;
    // A failure is caught by the loop's first check, so no entry is written outside a transaction.
    int fehler = ausfuehren(db_, "BEGIN");
    // Connection lines are stored with the time of writing, one for the whole batch.
    const int64_t jetzt = jetzt_ms();
    const auto telegramm = [&](const Telegramm& t, int64_t empfaenger, int64_t lauf, uint64_t nr, int64_t name) {
        sqlite3_stmt* s = telegramm_;
        sqlite3_reset(s);
        // Seconds and milliseconds become one number: 1000 s and 250 ms give 1000250. lesen()
        // splits it again.
        sqlite3_bind_int64(s, 1, int64_t(t.zeit) * 1000 + t.ms);
        sqlite3_bind_int64(s, 2, t.adresse);
        sqlite3_bind_int(s, 3, t.status);
        sqlite3_bind_int(s, 4, t.modus);
        sqlite3_bind_int(s, 5, t.rssi);
        sqlite3_bind_int64(s, 6, empfaenger);
        sqlite3_bind_int64(s, 7, lauf);
        sqlite3_bind_int64(s, 8, int64_t(nr));
        if (name >= 0)
            sqlite3_bind_int64(s, 9, name);
        else
            sqlite3_bind_null(s, 9);
        return sqlite3_step(s) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
    };
    // Counted in a copy and taken over after the COMMIT, so a batch rolled back uses up no
    // numbers.
    uint64_t eigene = eigene_;
    for (const Journal::Eintrag& e : eintraege) {
        if (fehler != SQLITE_OK)
            break;
        if (const Telegramm* t = std::get_if<Telegramm>(&e)) {
            int64_t name = -1;
            // An unknown name gets no entry in the table of names; -1 is written as NULL.
            if (t->name != NAME_UNBEKANNT
                && (name = nummer(namen_, &namen_text_, "INSERT INTO namen(name) VALUES(?1)", name_text(t->name))) < 0) {
                fehler = sqlite3_errcode(db_);
                break;
            }
            fehler = telegramm(*t, 0, lauf_, ++eigene, name);
        } else if (const FremdesTelegramm* f = std::get_if<FremdesTelegramm>(&e)) {
            // Name, receiver and run in this order, because a run is registered under its
            // receiver's number. A -1 is passed along the chain, so the check of `lauf` covers all
            // three. The telegram keeps the number it came with.
            const int64_t name = nummer(namen_, &namen_text_, "INSERT INTO namen(name) VALUES(?1)", f->name);
            const int64_t empfaenger =
                name < 0 ? -1 : nummer(empfaenger_, &empfaenger_text_, "INSERT INTO empfaenger(name) VALUES(?1)", f->empfaenger);
            const int64_t lauf = empfaenger < 0 ? -1
                                                : nummer(laeufe_, nullptr, "INSERT INTO laeufe(empfaenger, name) VALUES(?2, ?1)",
                                                         f->lauf, empfaenger);
            fehler = lauf < 0 ? sqlite3_errcode(db_) : telegramm(f->t, empfaenger, lauf, f->nr, name);
        } else if (const LogRecord* z = std::get_if<LogRecord>(&e)) {
            sqlite3_reset(verbindung_);
            sqlite3_bind_int64(verbindung_, 1, jetzt);
            sqlite3_bind_int64(verbindung_, 2, lauf_);
            // Only the first field is stored. It is not copied: the entry lives longer than the
            // step that reads it.
            sqlite3_bind_text(verbindung_, 3, (*z)[0].c_str(), int((*z)[0].size()), SQLITE_STATIC);
            fehler = sqlite3_step(verbindung_) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
        } else if (const Ruecksetzung* r = std::get_if<Ruecksetzung>(&e)) {
            // The mark is computed when this runs, so it covers telegrams from earlier in the same
            // batch. With 40 rows stored and a batch of two telegrams, a reset and one more, it is
            // 42, and row 43 counts as new.
            sqlite3_reset(marke_);
            sqlite3_bind_int64(marke_, 1, r->zeit_ms);
            sqlite3_bind_int64(marke_, 2, lauf_);
            fehler = sqlite3_step(marke_) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
        }
    }
    if (fehler == SQLITE_OK)
        fehler = ausfuehren(db_, "COMMIT");
    if (fehler != SQLITE_OK) {
        // A full disk takes the whole batch back: nothing of it stays half written.
        ausfuehren(db_, "ROLLBACK");
        aufgeben(sqlite3_errstr(fehler));
        return;
    }
    eigene_ = eigene;
}

void Archiv::sichern()
{
    // Held while the disk works: schreiben() waits meanwhile, verlauf() returns at once. The
    // passive mode itself does not wait for others.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_ || aus_)
        return;
    // Syncs the log, copies it into the database and syncs that.
    const int fehler = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (fehler != SQLITE_OK)
        aufgeben(sqlite3_errstr(fehler));
}

// Switches the store off for the rest of the run; nothing sets aus_ back. Reading methods then
// answer as for an empty store, and the database stays open until the object goes. Callers already
// hold the mutex.
void Archiv::aufgeben(const std::string& grund)
{
    aus_ = true;
    std::fprintf(stderr, ZEV_PROGRAMM ": kann den Speicher %s nicht schreiben: %s; der Rest dieses Laufs kommt nicht hinein\n",
                 datei_.u8string().c_str(), grund.c_str());
}
