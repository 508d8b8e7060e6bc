#pragma once
// A care-home site's inspection result of `n` participants, as the record's
// tests and its benchmark write it: every verdict, reason and battery state,
// names with umlauts, € and typographic quotes.
#include <cstddef>

#include "pruefung/ergebnis.h"

Pruefergebnis beispiel_ergebnis(size_t n);
