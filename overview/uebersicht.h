#pragma once
// The participant overview: one row per directory record and per unknown
// sender, with what the live telegrams told about each since the last reset.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "calllog/telegram.h"

// A directory record as the overview keys it: UTF-8 name and address.
struct Verzeichniseintrag {
    std::string name;
    uint32_t adresse = 0;
};

// A name at an address that the directory changed to another name (UTF-8).
struct Umbenennung {
    std::string alt, neu;
    uint32_t adresse = 0;
};

// The records of the participant table, in table order.
std::vector<Verzeichniseintrag> verzeichnis_eintraege();

class Uebersicht {
public:
    enum Spalte {
        NAME, ADRESSE, TELEGRAMME, ZULETZT, LEBENDMELDUNG, SIGNAL, SIGNAL_MIN, SIGNAL_MAX, ZUSTAND, HINWEISE, SPALTEN,
        // Beyond what the exports write: the receiver that heard a participant
        // best and its signal, then one signal column per receiver (empfaenger()).
        BESTER = SPALTEN, SIGNAL_DORT, JE_EMPFAENGER
    };
    // Unknown senders with a row of their own; the rest share one row.
    static constexpr size_t UNBEKANNTE_MAX = 4096;
    // A latest signal below this (0 to 255) is weak; 0 judges none weak.
    static constexpr int SIGNAL_SCHWELLE = 40;

    // What a row's colour says: a flag of its latest telegram, an overdue alive
    // message or a weak signal, not heard.
    enum class Hervorhebung { KEINE, FLAG, NICHT_GEHOERT, AUFFAELLIG };

    static const char* ueberschrift(int spalte);
    // The same for every column, the receivers' own included.
    std::string spaltenname(int spalte) const;

    // Adds a row not yet heard for each record whose name and address have none.
    void verzeichnis_uebernehmen(const std::vector<Verzeichniseintrag>& eintraege);
    // The directory after records were renamed or removed, in table order. A
    // row whose name and address went to another name takes it with its
    // counts, unless that row exists already or a record still keeps the old
    // one; a row of a removed record goes when it was never heard and is an
    // unknown sender's otherwise.
    void verzeichnis_setzen(const std::vector<Verzeichniseintrag>& eintraege, const std::vector<Umbenennung>& umbenannt);
    // No directory record names the row, nor is it the shared row of the senders beyond the limit.
    bool unbenannt(size_t zeile) const;
    // A live telegram of our own receiver, named as its log row names it.
    void empfangen(const Telegramm& t);
    // A telegram another receiver heard, with the name it gave (UTF-8). It
    // counts as our own do; the receivers' signals are kept apart besides.
    // It is heard, not obeyed: it never clears a flag our own receiver saw,
    // and one older than what the row knows (late, after an outage) changes
    // no latest value, nor moves the alive message back.
    void empfangen(const Telegramm& t, const std::string& name, const std::string& empfaenger);
    // Our own receiver's name (UTF-8), the first of empfaenger().
    void empfaenger_benennen(const std::string& name);
    // Every receiver heard since the start, ours first.
    const std::vector<std::string>& empfaenger() const { return empfaenger_; }
    // The columns the exports write: up to HINWEISE, and once another receiver
    // was heard also the best receiver and its signal.
    int ausgabe_spalten() const { return empfaenger_.size() > 1 ? int(JE_EMPFAENGER) : int(SPALTEN); }
    // Messages from the broker that were not taken, said in the summary line.
    void abgewiesen_setzen(uint64_t anzahl);
    // Followed telegrams refused for a time ahead of our clock, and those
    // missing from the receivers' numbering (dropped by the broker, or sent
    // while we were away): said in the summary line too.
    void folgen_zaehlen(uint64_t zukunft, uint64_t fehlend);
    // Every row back to "nicht gehört"; unknown senders go.
    void zuruecksetzen();
    // Judges the alive messages at the time `jetzt`: a participant whose last
    // one is more than 1.5 periods ago is overdue. Called every second.
    void pruefen(time_t jetzt);

    int signal_schwelle() const { return schwelle_; }
    void set_signal_schwelle(int schwelle);

    // A header click: sorts by that column, the same column again reverses.
    void sortieren_nach(int spalte);
    int sortierspalte() const { return spalte_; }
    bool aufsteigend() const { return aufsteigend_; }

    // Brings the shown order up to date; cheap when nothing changed.
    void ordnen();
    // Grows with every change, so a view knows when to follow.
    uint64_t stand() const { return stand_; }

    // Rows in the order shown, as of the last ordnen().
    size_t zeilen() const { return reihenfolge_.size(); }
    // Whether what the row at this place shows changed with the last ordnen().
    bool zeile_geaendert(size_t zeile) const { return zeile >= geaenderte_plaetze_.size() || geaenderte_plaetze_[zeile]; }
    std::string text(size_t zeile, int spalte) const;
    // The texts of the row that telegram `t` counted for, by column; empty when it counted for none.
    std::vector<std::string> texte_von(const Telegramm& t) const;
    bool gehoert(size_t zeile) const;
    // Its latest telegram carries a flag.
    bool markiert(size_t zeile) const;
    Hervorhebung hervorhebung(size_t zeile) const;

    // "205 von 212 gehört · 7 nicht gehört · ...", with the broker's state last when one is set.
    std::string zusammenfassung() const;
    // "Broker verbunden", or empty without a broker.
    void verbindung_setzen(const std::string& text);

    // Time stamps of the first and the last telegram since the last reset; empty before one.
    std::string erstes() const;
    std::string letztes() const;

    // The directory and pager files read (UTF-8 names without folder), each once, in order.
    void datei_gelesen(const std::string& name);
    const std::vector<std::string>& dateien() const { return dateien_; }

private:
    struct Zeile {
        std::string name;
        uint32_t adresse = 0;
        bool verzeichnis = false;
        bool sammel = false;  // "weitere unbekannte Sender"
        uint64_t nr = 0;      // when it got its row: the order before any sort
        uint64_t telegramme = 0;
        time_t zuletzt = 0, lebend = 0;
        uint64_t zuletzt_nr = 0, lebend_nr = 0;  // arrival order of those telegrams, 0 none
        uint8_t signal = 0, signal_min = 0, signal_max = 0;
        bool low_batt = false, pilotton = false;  // shown: see flaggen()
        // The flags of our own receiver's latest telegram, and of the newest
        // followed one, with their times (ms since 1970, 0 none).
        bool eigen_low = false, eigen_pilot = false, fremd_low = false, fremd_pilot = false;
        int64_t eigen_ms = 0, fremd_ms = 0;
        int64_t zuletzt_ms = 0;  // the newest telegram's time
        uint32_t low_batt_n = 0, pilotton_n = 0;
        bool low_seit_wechsel = false;  // low-battery telegrams since the last power-on
        time_t wechsel = 0;             // the last battery change, 0 none
        // Its own alive messages ("Taster Lebendmeldung") and their period in seconds.
        time_t eigene_lebend = 0;
        time_t periode_gewaehrt = 0, periode_gelernt = 0;
        bool ueberfaellig = false;
        time_t ueberfaellig_um = 0;  // when it last became overdue, 0 never
        // The latest signal each receiver heard, by its place in empfaenger_; -1 none.
        std::vector<int16_t> signale;
    };

    static std::string schluessel(const std::string& name, uint32_t adresse);
    std::string zelle(const Zeile& z, int spalte) const;
    size_t neue_zeile(Zeile z);
    void aufnehmen(const Telegramm& t, const std::string& name, bool unbenannt, size_t empfaenger);
    // Our own receiver's flags, and a followed one's newer than ours.
    static void flaggen(Zeile& z);
    // The place in empfaenger_ of the receiver that heard the row best, or SIZE_MAX.
    static size_t bester(const Zeile& z);
    static int signal_bei(const Zeile& z, size_t empfaenger);
    static constexpr size_t ALLE = SIZE_MAX;
    // Row `zeile`, or ALLE rows and their order, changed.
    void geaendert(size_t zeile);
    bool vor(const Zeile& a, const Zeile& b) const;
    bool schwach(const Zeile& z) const;
    std::string zustand(const Zeile& z) const;
    static std::string hinweise(const Zeile& z);

    std::vector<Zeile> rows_;
    std::unordered_map<std::string, size_t> index_;
    // The first directory row of each address: a telegram the lookup leaves
    // unnamed (a power-on, status 0) still belongs to its transmitter's row.
    std::unordered_map<uint32_t, size_t> adressen_;
    size_t unbekannte_ = 0;
    size_t sammel_ = SIZE_MAX;  // index of the shared row, if any
    uint64_t naechste_nr_ = 0, empfangen_ = 0;
    std::vector<uint32_t> reihenfolge_;
    int spalte_ = -1;  // unsorted: table order, then unknown senders as heard
    bool aufsteigend_ = true;
    bool ungeordnet_ = true;
    // Rows changed since the last ordnen(), each once; or all of them.
    std::vector<uint32_t> geaenderte_;
    std::vector<bool> ist_geaendert_;
    bool alle_geaendert_ = true;
    std::vector<bool> geaenderte_plaetze_;
    uint64_t stand_ = 0;
    time_t erstes_ = 0, letztes_ = 0;
    bool gehoert_ = false;  // a telegram since the last reset
    int schwelle_ = SIGNAL_SCHWELLE;
    // The last alive message of a participant, until the central unit's ACK
    // grants it a period: its row, or SIZE_MAX.
    size_t lebend_offen_ = SIZE_MAX;
    time_t lebend_offen_zeit_ = 0;
    std::vector<std::string> dateien_;
    std::string verbindung_;
    std::vector<std::string> empfaenger_{std::string()};
    uint64_t abgewiesen_ = 0, zukunft_ = 0, fehlend_ = 0;
};
