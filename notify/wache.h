#pragma once
// Decides what to tell from the model's answers: a participant whose state
// became overdue, low battery or pilot-tone failure is told once, until that
// state clears (then again, should it come back); our receiver once it has
// been gone for EMPFAENGER_FRIST_MS, until it is back. What begins between two
// calls of melden() is told together, one message per kind. No toolkit and
// no clock of its own: the caller gives the time.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "notify/benachrichtigung.h"
#include "standort/standort.h"

class Wache {
public:
    static constexpr Zeit_ms EMPFAENGER_FRIST_MS = 10000;

    // What a call of the model changed (its answer, or what an observer is told).
    void aufnehmen(const Aenderungen& a);
    // Our receiver's link at `jetzt`, called now and then: told once it has
    // been seen without a link for the whole delay, counted from the first
    // call or from the last seen link (a receiver missing at the start logs
    // nothing either), and once more after each link.
    void verbindung(bool verbunden, Zeit_ms jetzt);
    // What to tell now, in the order of Anlass; the model's state decides, so
    // a state that began and cleared since the last call is not told.
    std::vector<Benachrichtigung> melden(const Standort& s, Zeit_ms jetzt);

private:
    // The states a participant was told of, as bits of Anlass.
    static uint8_t zustand(const Teilnehmerstand& z);
    static std::string schluessel(const std::string& name, uint32_t adresse);

    // The places changed since the last melden(), each once; or all of them,
    // as at the start: what holds when the watch begins is told too.
    std::vector<uint32_t> zu_sehen_;
    std::vector<bool> vorgemerkt_;
    bool alle_ = true;
    // Told and not yet cleared, by name and address.
    std::unordered_map<std::string, uint8_t> gemeldet_;
    // What was told of participants that went, by address: a renamed one
    // keeps what was told under its old name.
    std::unordered_map<uint32_t, uint8_t> gegangen_;
    bool weg_gemeldet_ = false;
    Zeit_ms weg_seit_ = 0;
};

// The site box's share, called once a second: our receiver's link at `jetzt`,
// then one line on `aus` for each message (konsolenzeile), flushed.
void konsole_melden(Wache& w, const Standort& s, bool verbunden, Zeit_ms jetzt, std::FILE* aus);
