#pragma once
// The inspection's record as a PDF (A4, German dates, "Seite n von m" under a
// header on every page): written from the result's values alone.
#include <string>

#include "common/datei.h"
#include "pruefung/ergebnis.h"

// The whole record as the bytes of a PDF file; empty when the library failed.
std::string pruefbericht_pdf(const Pruefergebnis& e);

// Writes the record to `ziel` all or nothing (the old file stays on failure).
bool pruefbericht_schreiben(const Pruefergebnis& e, const Pfad& ziel);
