#pragma once
// zev-datalogger --pruefbericht DATEI.pdf: the record of the site's current
// inspection, written without a window from the site's store.
#include <string>

#include "common/datei.h"

struct Pruefergebnis;

// Whether this build writes the record (the Windows build does not yet).
bool pruefbericht_moeglich();

// The record of an inspection's result, written to `ziel` all or nothing;
// false when it could not be written (or the build has none).
bool pruefbericht_speichern(const Pruefergebnis& e, const Pfad& ziel);

// Run in the site's folder: rebuilds the site from its store and its
// directory as a start does, writes the record to `datei` (UTF-8) and
// answers the exit status: 0 written, 1 not written, 2 nothing to report
// (said on stderr in German).
int pruefbericht_befehl(const std::string& datei);
