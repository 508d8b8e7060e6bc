#pragma once
// What the program knows of its site: the directory's participants and the
// unknown senders heard, each with its state as values (counts, times,
// signals, flags, hints, the alive period, overdue), the receivers heard and
// the supervision of the alive messages. No toolkit and no text beyond the
// names: the views make their own texts from these values (standort/worte.h).
//
// Every call that changes something says what it changed (Aenderungen), so a
// view, the broker or the site box follow only that. The clock is the one
// given: a telegram's own time, and `jetzt` for pruefen(); the model never
// reads the time itself, so that feeding it the stored telegrams of a walk in
// their order gives the state it had.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "calllog/telegram.h"

// A directory record as the model keys it: UTF-8 name and address.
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

// Times are milliseconds since 1970 (UTC); 0 is "none".
using Zeit_ms = int64_t;

// A telegram's time in ms.
inline Zeit_ms zeit_ms(const Telegramm& t) { return Zeit_ms(t.zeit) * 1000 + t.ms; }
// The whole second of a time in ms (also before 1970).
inline int64_t sekunde_von(Zeit_ms ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

// Where a participant's alive period comes from.
enum class Periodenquelle : uint8_t {
    KEINE,
    GEWAEHRT,  // the central unit's "ACK Lebendmeldung" right after its alive message
    GELERNT,   // the shortest gap between two of its alive messages
};

// What one receiver heard of a participant.
struct Empfangswerte {
    uint64_t telegramme = 0;  // 0: this receiver never heard it
    Zeit_ms zuletzt_ms = 0;   // its newest telegram there
    uint8_t signal = 0, signal_min = 0, signal_max = 0;  // the newest, lowest, highest
};

// Something that happened to a participant: how often, and when last.
struct Ereignis {
    uint32_t anzahl = 0;
    Zeit_ms zuletzt_ms = 0;
};

// Kinds of sender by the call types heard from it (Teilnehmerstand::arten):
// a button's calls and alive messages, a repeater's, the central unit's
// acknowledgements, a pager's time request.
constexpr uint8_t ART_TASTER = 1, ART_REPEATER = 2, ART_ZENTRALE = 4, ART_PAGER = 8;
// The kind a call type tells, 0 none (unknown codes).
uint8_t art_von_rufart(uint8_t modus);
// A call from a button ("Taster REQ"), not its power-on (status 0) nor an alive message.
inline bool ist_ruf(const Telegramm& t) { return t.modus == 1 && t.status != 0; }

// One participant's state since the last reset.
struct Teilnehmerstand {
    // Who: the name (UTF-8) and address a telegram is counted under.
    std::string name;
    uint32_t adresse = 0;
    bool verzeichnis = false;  // a directory record names it
    bool sammel = false;       // the shared row of the unknown senders beyond the bound; no address
    uint64_t nr = 0;           // when it got its place: the order before any sort

    uint64_t telegramme = 0;   // 0: not heard
    Zeit_ms erstes_ms = 0;     // its first telegram
    Zeit_ms zuletzt_ms = 0;    // its newest telegram
    Zeit_ms lebend_ms = 0;     // its newest alive message or its answer ("Lebendmeldung" column)
    // Arrival order (1, 2, ... since the reset) of the telegrams behind
    // zuletzt_ms and lebend_ms, 0 none: the order of the columns' sort.
    uint64_t zuletzt_nr = 0, lebend_nr = 0;
    // The newest telegram's signal, the lowest and highest of all receivers.
    uint8_t signal = 0, signal_min = 0, signal_max = 0;
    // The newest telegram's call type and status (our receiver's, or a followed one's that is newer).
    uint8_t modus = 0, status = 0;
    // The flags its latest telegram carries: what our own receiver saw, or a
    // followed receiver that heard it after ours.
    bool low_batt = false, pilotton = false;

    // Hints: flags seen since the reset, battery changes (a power-on after
    // low-battery telegrams), the times it became overdue.
    Ereignis low_batt_hinweis, pilotton_hinweis, batteriewechsel, ueberfaellig_hinweis;
    // Its calls (ist_ruf()): an inspection's test calls, the newest time.
    Ereignis rufe;
    // The kinds its call types told (ART_*), or-ed.
    uint8_t arten = 0;

    // Its own alive messages ("Taster Lebendmeldung") and their period.
    Zeit_ms eigene_lebend_ms = 0;
    int64_t periode_gewaehrt_s = 0, periode_gelernt_s = 0;
    // Overdue: its last alive message more than 1.5 periods ago (see pruefen()).
    bool ueberfaellig = false;
    // Heard, and its newest signal under the model's threshold.
    bool schwach = false;

    // By receiver, in the order of Standort::empfaenger() (ours first); may be shorter.
    std::vector<Empfangswerte> empfang;

    bool gehoert() const { return telegramme > 0; }
    bool markiert() const { return low_batt || pilotton; }
    // The period its supervision uses, in seconds, 0 none: the granted one, else the learned one.
    int64_t periode_s() const { return periode_gewaehrt_s ? periode_gewaehrt_s : periode_gelernt_s; }
    Periodenquelle periodenquelle() const
    {
        return periode_gewaehrt_s ? Periodenquelle::GEWAEHRT
                                  : periode_gelernt_s ? Periodenquelle::GELERNT : Periodenquelle::KEINE;
    }
    // The receiver (its place in Standort::empfaenger()) that heard it best by
    // the newest signal, or SIZE_MAX; a tie goes to ours, then to the one heard first.
    size_t bester() const;
    // The newest signal at receiver `r`, -1 none.
    int signal_bei(size_t r) const
    {
        return r < empfang.size() && empfang[r].telegramme ? int(empfang[r].signal) : -1;
    }
    // Equal in everything, what only the model keeps included: a replay after
    // a restart must match the live model (a receiver that never heard it counts as absent).
    bool operator==(const Teilnehmerstand& b) const;
    bool operator!=(const Teilnehmerstand& b) const { return !(*this == b); }

private:
    friend class Standort;
    // Flags of our own receiver's latest telegram and of the newest followed
    // one, with their times: what low_batt and pilotton are made of.
    bool eigen_low_ = false, eigen_pilot_ = false, fremd_low_ = false, fremd_pilot_ = false;
    Zeit_ms eigen_ms_ = 0, fremd_ms_ = 0;
    bool low_seit_wechsel_ = false;  // low-battery telegrams since the last power-on
};

// Who a participant that went was.
struct Abgang {
    std::string name;
    uint32_t adresse = 0;
    bool verzeichnis = false, sammel = false;
};

// What a call changed. `teilnehmer` holds the places (Standort::stand(i)) of
// the participants whose state changed, each once; with `alle` it holds every
// place, and places may have moved (a reset, a directory change: places taken
// before mean nothing after). `entfernt` are the participants that went (an
// unknown sender at a reset, a removed record never heard).
struct Aenderungen {
    std::vector<uint32_t> teilnehmer;
    bool alle = false;
    std::vector<Abgang> entfernt;
    bool leer() const { return teilnehmer.empty() && !alle && entfernt.empty(); }
};

// Participants by state, as the summary and the site box count them.
struct Standortzahlen {
    size_t verzeichnis = 0, gehoert = 0;  // directory records, those heard
    size_t low_batt = 0, pilotton = 0, ueberfaellig = 0, schwach = 0;
    size_t markiert = 0;  // with either flag
    size_t unbekannte = 0;  // unknown senders with a place of their own
    bool mehr_unbekannte = false;  // and more in the shared row
};

class Standort {
public:
    // Unknown senders with a place of their own; the rest share one.
    static constexpr size_t UNBEKANNTE_MAX = 4096;
    // A latest signal below this (0 to 255) is weak; 0 judges none weak.
    static constexpr int SIGNAL_SCHWELLE = 40;

    // Each call below returns what it changed; it stays readable as
    // aenderungen() until the next of these calls.

    // Adds a participant not yet heard for each record whose name and address have none.
    const Aenderungen& verzeichnis_uebernehmen(const std::vector<Verzeichniseintrag>& eintraege);
    // The directory after records were renamed or removed, in table order. A
    // participant whose name and address went to another name takes it with
    // its counts, unless that one exists already or a record still keeps the
    // old one; a removed record's participant goes when it was never heard and
    // is an unknown sender otherwise. Places move (alle).
    const Aenderungen& verzeichnis_setzen(const std::vector<Verzeichniseintrag>& eintraege,
                                          const std::vector<Umbenennung>& umbenannt);
    // A live telegram of our own receiver, named as its log row names it.
    const Aenderungen& empfangen(const Telegramm& t);
    // A telegram another receiver heard, with the name it gave (UTF-8). It
    // counts as our own do; the receivers' values are kept apart besides.
    // It is heard, not obeyed: it never clears a flag our own receiver saw,
    // and one older than what the participant knows (late, after an outage)
    // changes no latest value, nor moves the alive message back.
    const Aenderungen& empfangen(const Telegramm& t, const std::string& name, const std::string& empfaenger);
    // Judges the alive messages at `jetzt_ms`: a participant whose last one is
    // more than 1.5 periods ago (whole seconds) is overdue. Says who became
    // overdue or stopped being so; call it every second. Only this clock says
    // overdue: a telegram never does. It costs next to nothing until the
    // earliest one can become overdue, so a replay of a walk's stored
    // telegrams calls it with each one's arrival before feeding it, and ends
    // as the live model did (up to a check and an alive message in the same
    // second, which live may have taken in either order).
    const Aenderungen& pruefen(Zeit_ms jetzt_ms);
    // Everything back to "not heard"; unknown senders go. Places move (alle).
    const Aenderungen& zuruecksetzen();
    // The weak-signal threshold (clamped to 0 to 255); a change changes every participant's `schwach`.
    const Aenderungen& set_signal_schwelle(int schwelle);
    // Our own receiver's name (UTF-8), the first of empfaenger().
    const Aenderungen& empfaenger_benennen(const std::string& name);

    const Aenderungen& aenderungen() const { return aenderungen_; }
    // Told of every change as it is made, after the call's own answer is
    // complete. A copy of the model has no observers.
    void beobachten(std::function<void(const Aenderungen&)> beobachter);

    size_t teilnehmerzahl() const { return rows_.size(); }
    const Teilnehmerstand& stand(size_t i) const { return rows_[i]; }
    static constexpr size_t KEINER = SIZE_MAX;
    // The place of the participant with this name and address, or KEINER.
    size_t finden(const std::string& name, uint32_t adresse) const;
    // The place our own telegram `t` counted for (or would count for), or KEINER.
    size_t platz_von(const Telegramm& t) const;

    int signal_schwelle() const { return schwelle_; }
    // Every receiver heard since the start, ours first (its name "" until named).
    const std::vector<std::string>& empfaenger() const { return empfaenger_; }
    // The first and the newest telegram since the last reset; 0 before one.
    Zeit_ms erstes_ms() const { return erstes_ms_; }
    Zeit_ms letztes_ms() const { return letztes_ms_; }
    // Telegrams counted since the last reset.
    uint64_t telegramme() const { return empfangen_; }
    Standortzahlen zahlen() const;

    // The directory and pager files read (UTF-8 names without folder), each once, in order.
    void datei_gelesen(const std::string& name);
    const std::vector<std::string>& dateien() const { return dateien_; }

private:
    static std::string schluessel(const std::string& name, uint32_t adresse);
    size_t neue_zeile(Teilnehmerstand z);
    void aufnehmen(const Telegramm& t, const std::string& name, bool unbenannt, size_t empfaenger);
    static void flaggen(Teilnehmerstand& z);
    bool ist_schwach(const Teilnehmerstand& z) const { return z.telegramme && !z.sammel && z.signal < schwelle_; }
    // Starts a call's answer, and ends it: tells the observers.
    Aenderungen& beginnen();
    const Aenderungen& melden();
    void geaendert(size_t i);
    void alle_geaendert();
    void verzeichnis_aufnehmen(const std::vector<Verzeichniseintrag>& eintraege);

    std::vector<Teilnehmerstand> rows_;
    std::unordered_map<std::string, size_t> index_;
    // The first directory participant of each address: a telegram the lookup
    // leaves unnamed (a power-on, status 0) still belongs to its transmitter.
    std::unordered_map<uint32_t, size_t> adressen_;
    size_t unbekannte_ = 0;
    size_t sammel_ = SIZE_MAX;  // place of the shared participant, if any
    uint64_t naechste_nr_ = 0, empfangen_ = 0;
    Zeit_ms erstes_ms_ = 0, letztes_ms_ = 0;
    int schwelle_ = SIGNAL_SCHWELLE;
    // The last alive message of a participant, until the central unit's ACK
    // grants it a period: its place, or SIZE_MAX, and its time in seconds.
    size_t lebend_offen_ = SIZE_MAX;
    int64_t lebend_offen_s_ = 0;
    // Twice the second after which the earliest participant not yet overdue
    // becomes so (or earlier: a check then looks at all).
    int64_t naechste_frist2_ = INT64_MIN;
    std::vector<std::string> dateien_;
    std::vector<std::string> empfaenger_{std::string()};
    Aenderungen aenderungen_;
    // Not copied with the model: an observer follows one model.
    struct Beobachter {
        std::vector<std::function<void(const Aenderungen&)>> liste;
        Beobachter() = default;
        Beobachter(const Beobachter&) {}
        Beobachter& operator=(const Beobachter&) { return *this; }
    } beobachter_;
};
