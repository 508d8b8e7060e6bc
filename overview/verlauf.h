#pragma once
// A participant's history: its live telegrams, read from the log table's own
// rows, and how the history window plots their signal strength over time.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "calllog/log_rows.h"
#include "calllog/telegram.h"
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
    enum Spalte { ZEIT, RUFART, STATUS, SIGNAL, SPALTEN };
    static const char* ueberschrift(int spalte);

    explicit Verlauf(Teilnehmerkennung kennung);
    const Teilnehmerkennung& teilnehmer() const { return kennung_; }
    // "Verlauf: Zimmer 101 123456"
    std::string titel() const;

    // Takes this participant's telegram rows appended since the last call
    // (all of them the first time); returns how many were new. Rows of text
    // (loaded from a file, connection rows) are none of its telegrams.
    size_t folgen(const LogRows& rows);

    // Oldest first.
    size_t size() const { return telegramme_.size(); }
    const Telegramm& telegramm(size_t i) const { return telegramme_[i]; }
    // Its row in the log table.
    size_t zeile(size_t i) const { return zeilen_[i]; }
    std::string text(size_t i, int spalte) const;

private:
    bool gehoert_dazu(uint16_t name);

    Teilnehmerkennung kennung_;
    std::vector<Telegramm> telegramme_;
    std::vector<size_t> zeilen_;
    size_t gelesen_ = 0;  // rows of the table looked at
    // Per name number: 0 not yet asked, 1 this participant's, -1 not.
    std::vector<int8_t> namen_;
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
};
// One point per telegram, but each pixel once (a flagged telegram's red
// wins): a history of a stream draws in the time of its width, not its length.
std::vector<Plotpunkt> plotpunkte(const Verlauf& verlauf, const Zeitachse& achse, const Plotflaeche& flaeche);
