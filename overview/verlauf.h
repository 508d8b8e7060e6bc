#pragma once
// A participant's history: its live telegrams since the last reset, this
// run's own read from the log table's rows, the rest (earlier runs, the
// followed receivers) from the site's store; and how the history window plots
// their signal strength over time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "calllog/log_rows.h"
#include "calllog/telegram.h"
#include "archiv/archiv.h"
#include "overview/uebersicht.h"

// Who an overview row stands for: its name and address, and, for the first
// directory record of that address, also the telegrams the lookup leaves
// unnamed (a power-on has status 0, which no mask matches).
struct Teilnehmerkennung {
    std::string name;  // UTF-8, as the log shows it
    uint32_t adresse = 0;
    bool auch_unbenannte = false;
};
Teilnehmerkennung kennung(const std::string& name, uint32_t adresse, const std::vector<Verzeichniseintrag>& eintraege);

class Verlauf {
public:
    // EMPFAENGER, which receiver heard it, only where other receivers are followed.
    enum Spalte { ZEIT, RUFART, STATUS, SIGNAL, SPALTEN, EMPFAENGER = SPALTEN };
    // UTF-8.
    static const char* ueberschrift(int spalte);

    explicit Verlauf(Teilnehmerkennung kennung);
    const Teilnehmerkennung& teilnehmer() const { return kennung_; }
    // The participant got another name in the directory: the telegrams taken
    // stay, those to come are taken under the new identity.
    void umbenennen(Teilnehmerkennung kennung);
    // "Verlauf: Zimmer 101 123456"
    std::string titel() const;

    // Takes this participant's telegram rows appended since the last call
    // (all of them the first time); returns how many were new. Rows of text
    // (loaded from a file, connection rows) are none of its telegrams.
    size_t folgen(const LogRows& rows);
    // The same, and this participant's telegrams the store holds since, those
    // of earlier runs and of the followed receivers, matched as the overview
    // matches them. A telegram that arrives late (after a broker outage) goes
    // in at its time.
    size_t folgen(const LogRows& rows, Archiv* archiv);
    // The log table's rows before `zeile` (where the last reset of this run
    // left it) are none of its history.
    void ab_zeile(size_t zeile) { gelesen_ = std::max(gelesen_, zeile); }
    // The first place the last folgen() changed; size() when it changed none.
    size_t geaendert_ab() const { return geaendert_ab_; }

    // In time order, oldest first; those of one second as they came.
    size_t size() const { return posten_.size(); }
    const Telegramm& telegramm(size_t i) const { return posten_[i].t; }
    // Our own receiver heard it in this run: it has a row in the log table.
    bool eigen(size_t i) const { return posten_[i].im_log; }
    // Our own receiver heard it, in this run or an earlier one.
    bool unser(size_t i) const { return posten_[i].empfaenger == 0; }
    // Its row in the log table; for a stored telegram its place in the store.
    size_t zeile(size_t i) const { return size_t(posten_[i].herkunft); }
    // Another receiver's telegram is among them.
    bool mit_gefolgten() const { return empfaenger_.size() > 1; }
    // Our own receiver's name for the column EMPFAENGER (UTF-8).
    void eigener_empfaenger(const std::string& name) { empfaenger_[0] = name; }
    const std::string& eigener_empfaenger() const { return empfaenger_[0]; }
    std::string text(size_t i, int spalte) const;

private:
    struct Posten {
        Telegramm t;
        uint64_t herkunft;    // see zeile()
        uint16_t empfaenger;  // place in empfaenger_, 0 ours
        bool im_log;
    };
    bool gehoert_dazu(uint16_t name);
    bool gehoert_dazu(const std::string& name);
    // This participant's rows of the table since the last call.
    void eigene(const LogRows& rows, std::vector<Posten>& neu);
    size_t einordnen(std::vector<Posten>& neu);

    Teilnehmerkennung kennung_;
    std::vector<Posten> posten_;
    size_t gelesen_ = 0;  // rows of the table looked at
    uint64_t gespeichert_gelesen_ = 0;  // the store's telegrams looked at, by place
    size_t geaendert_ab_ = 0;
    // Per name number: 0 not yet asked, 1 this participant's, -1 not.
    std::vector<int8_t> namen_;
    // The same for the names in the store.
    std::unordered_map<std::string, bool> gespeicherte_namen_;
    // The receivers of its telegrams, ours first.
    std::vector<std::string> empfaenger_{std::string()};
};

// The plot: signal strength 0 to 255 upwards, time to the right.
struct Plotflaeche {
    int links = 0, oben = 0, breite = 1, hoehe = 1;
};

struct Zeitstrich {
    int x;
    std::string text;
};

struct Zeitachse {
    time_t von = 0, bis = 0;  // the times at the left and the right edge
    int schritt = 0;          // seconds between labels
    std::vector<Zeitstrich> striche;
};

// From the first to the last telegram (at least a minute, so a few points do
// not spread over the whole width), labelled at round local times no closer
// than `text_breite` pixels: "14:07:30" for steps under a minute, "14:07"
// under a day, else "05.03.".
Zeitachse zeitachse(time_t erstes, time_t letztes, const Plotflaeche& flaeche, int text_breite);

int x_von(const Zeitachse& achse, const Plotflaeche& flaeche, time_t zeit);
int y_von(const Plotflaeche& flaeche, int signal);

struct Plotpunkt {
    int x, y;
    bool rot;
    bool gefolgt;  // another receiver heard it
};
// One point per telegram, but each pixel once (a flagged telegram's red wins,
// then our own receiver's): a history of a stream draws in the time of its
// width, not its length.
std::vector<Plotpunkt> plotpunkte(const Verlauf& verlauf, const Zeitachse& achse, const Plotflaeche& flaeche);
