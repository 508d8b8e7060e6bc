#pragma once
// The participant overview: the site model (standort/) shown as rows, one per
// directory record and per unknown sender, sorted as asked, with the window's
// texts and the summary line.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "calllog/telegram.h"
#include "overview/uebersicht_zellen.h"
#include "standort/standort.h"

class Uebersicht {
public:
    enum Spalte {
        NAME, ADRESSE, TELEGRAMME, ZULETZT, LEBENDMELDUNG, SIGNAL, SIGNAL_MIN, SIGNAL_MAX, ZUSTAND, HINWEISE, SPALTEN,
        // Beyond what the exports write: the receiver that heard a participant
        // best and its signal, then one signal column per receiver (empfaenger()).
        BESTER = SPALTEN, SIGNAL_DORT, JE_EMPFAENGER
    };
    // Unknown senders with a row of their own; the rest share one row.
    static constexpr size_t UNBEKANNTE_MAX = Standort::UNBEKANNTE_MAX;
    // A latest signal below this (0 to 255) is weak; 0 judges none weak.
    static constexpr int SIGNAL_SCHWELLE = Standort::SIGNAL_SCHWELLE;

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
    const std::vector<std::string>& empfaenger() const { return standort_.empfaenger(); }
    // The columns the exports write: up to HINWEISE, and once another receiver
    // was heard also the best receiver and its signal.
    int ausgabe_spalten() const { return empfaenger().size() > 1 ? int(JE_EMPFAENGER) : int(SPALTEN); }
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

    int signal_schwelle() const { return standort_.signal_schwelle(); }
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
    // The window's text of a cell.
    std::string text(size_t zeile, int spalte) const;
    // The participant at that place, as the model holds it.
    const Teilnehmerstand& teilnehmerstand(size_t zeile) const { return standort_.stand(reihenfolge_[zeile]); }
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
    void datei_gelesen(const std::string& name) { standort_.datei_gelesen(name); }
    const std::vector<std::string>& dateien() const { return standort_.dateien(); }

    // The model shown; it is fed through the calls above.
    const Standort& standort() const { return standort_; }
    // Told of every change of the model (see Standort::beobachten).
    void beobachten(std::function<void(const Aenderungen&)> beobachter) { standort_.beobachten(std::move(beobachter)); }

    // What a cell holds, as a value; each file makes its own text of it.
    Zellwert wert(size_t zeile, int spalte) const;
    Zellwert wert(const Teilnehmerstand& z, int spalte) const;
    // The window's text of a cell: numbers in decimal, times as the log shows them.
    std::string zelle(const Teilnehmerstand& z, int spalte) const;

private:
    static constexpr size_t ALLE = SIZE_MAX;
    // Row `zeile`, or ALLE rows and their order, changed.
    void geaendert(size_t zeile);
    // What the model said it changed.
    void folgen(const Aenderungen& a);
    bool vor(const Teilnehmerstand& a, const Teilnehmerstand& b) const;

    Standort standort_;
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
    std::string verbindung_;
    uint64_t abgewiesen_ = 0, zukunft_ = 0, fehlend_ = 0;
};
