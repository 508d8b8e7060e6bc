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
