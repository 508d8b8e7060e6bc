#pragma once
// The site model's participants as this program's rows at the broker: the
// values of each, and what the model changed handed to the publisher.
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

// Hands `v` the rows that `a` says changed in `s`: those of the changed
// participants, all of them anew after a reset or another change of all,
// and the removal of those that went.
void teilnehmer_weitergeben(const Standort& s, const Aenderungen& a, Veroeffentlicher& v);
