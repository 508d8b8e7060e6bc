#pragma once
// The participant overview: one row per directory record and per unknown
// sender, with what the live telegrams told about each since the last reset.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "calllog/telegram.h"

// A directory record as the overview keys it: UTF-8 name and address.
struct Verzeichniseintrag {
    std::string name;
    uint32_t adresse = 0;
};

// The records of the participant table, in table order.
std::vector<Verzeichniseintrag> verzeichnis_eintraege();

class Uebersicht {
public:
    enum Spalte { NAME, ADRESSE, TELEGRAMME, ZULETZT, LEBENDMELDUNG, SIGNAL, SIGNAL_MIN, SIGNAL_MAX, ZUSTAND, SPALTEN };
    // Unknown senders with a row of their own; the rest share one row.
    static constexpr size_t UNBEKANNTE_MAX = 4096;

    static const char* ueberschrift(int spalte);

    // Adds a row not yet heard for each record whose name and address have none.
    void verzeichnis_uebernehmen(const std::vector<Verzeichniseintrag>& eintraege);
    // A live telegram, named as its log row names it.
    void empfangen(const Telegramm& t);
    // Every row back to "nicht gehört"; unknown senders go.
    void zuruecksetzen();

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
    bool markiert(size_t zeile) const;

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
        bool low_batt = false, pilotton = false;
    };

    static std::string schluessel(const std::string& name, uint32_t adresse);
    static std::string zelle(const Zeile& z, int spalte);
    size_t neue_zeile(Zeile z);
    static constexpr size_t ALLE = SIZE_MAX;
    // Row `zeile`, or ALLE rows and their order, changed.
    void geaendert(size_t zeile);
    bool vor(const Zeile& a, const Zeile& b) const;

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
    std::vector<std::string> dateien_;
    std::string verbindung_;
};
