#pragma once
// The inspection's verdicts, made from the site model's values: what each
// kind of participant needs to pass (README, "The inspection"), the verdicts
// set by hand, the work done and the overall verdict.
#include <string>
#include <vector>

#include "pruefung/ergebnis.h"
#include "standort/standort.h"

// A verdict the inspector set by hand, with the remark ("Taster defekt, ersetzt").
struct Handurteil {
    std::string name;  // UTF-8, as the model names the participant
    uint32_t adresse = 0;
    Urteil urteil = Urteil::BESTANDEN;
    std::string bemerkung;
    int64_t zeit_ms = 0;  // when it was set
};

// The kind the call types heard from it tell (the strongest one: a central
// unit also forwards, a button never acknowledges).
Teilnehmerart teilnehmerart(const Teilnehmerstand& z);
// A participant's verdict by its telegrams; `geprueft`: the inspection heard anything at all.
Urteil urteil_von(const Teilnehmerstand& z, bool geprueft, std::vector<Mangelgrund>& gruende);

// The whole result of the model's walk since the inspection began, with the
// hand verdicts (the newest one per participant counts).
Pruefergebnis pruefergebnis(const Standort& s, const Pruefdaten& daten, const std::vector<Handurteil>& hand);

// The inspection that runs: its number in the store (0: none begun there),
// its data and the verdicts set by hand so far.
struct LaufendePruefung {
    int64_t id = 0;
    Pruefdaten daten;
    std::vector<Handurteil> hand;
    // The hand verdict that counts for this participant, or nullptr.
    const Handurteil* handurteil(const std::string& name, uint32_t adresse) const;
};

// The date three months after `ms` in local time, "JJJJ-MM-TT"; the month's
// last day where that month is shorter (30 November: 28 or 29 February).
std::string termin_in_drei_monaten(int64_t ms);
// "2027-04-03" as "03.04.2027", and back; "" for what is no date.
std::string datum_deutsch(const std::string& iso);
std::string datum_iso(const std::string& deutsch);
// The local date of `ms` as "03.01.2027", "" for 0.
std::string tag_deutsch(int64_t ms);
