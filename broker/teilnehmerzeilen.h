#pragma once
// The site model's participants as this program's rows at the broker: the
// values of each, and what the model changed handed to the publisher.
#include <chrono>
#include <vector>

#include "broker/nachricht.h"
#include "broker/veroeffentlicher.h"
#include "standort/standort.h"

// The row of `z`: the model's judgement of the participant (heard, its
// flags, overdue, weak, its state, the alive message and period), and what
// our own receiver (the model's first) heard of it: telegrams, the newest
// time and the signals. The first telegram is the site's.
TeilnehmerWerte teilnehmer_werte(const Teilnehmerstand& z);

// Every participant with an address of its own, the first of each address.
std::vector<TeilnehmerWerte> alle_teilnehmer_werte(const Standort& s);

// How often what was noted goes to the publisher, which sends each row at
// most once a second.
constexpr std::chrono::milliseconds ABGLEICH_ABSTAND{100};

// What the model changed, noted as it tells it (on the live path: a mark per
// participant) and handed to the publisher now and then, each participant
// once with its state at that time: those that changed, all of them anew
// after a reset or another change of all, and the removal of those that went.
class Teilnehmerabgleich {
public:
    void notieren(const Aenderungen& a);
    // Hands `v` what was noted since the last call, and forgets it.
    void weitergeben(const Standort& s, Veroeffentlicher& v);
    // Every row anew, from now on what changes: at the start of publishing.
    void alle(const Standort& s, Veroeffentlicher& v);

private:
    std::vector<uint32_t> plaetze_;
    std::vector<bool> notiert_;
    std::vector<uint32_t> entfernt_;
    bool alle_ = false;
};
