#pragma once
// Directory (.vlk) and pager (.pag) files: lines "Eintrag: NAME<TAB>000 000 000 000 000".
#include "common/datei.h"

// The directory the program loads at start and Konfiguration > Speichern
// writes, in the working directory.
constexpr const char KONFIG_DATEI[] = "konfig.vlk";

// Merges the file's entries into the table. False when it cannot be opened.
// `nicht_uebernommen`, if given, receives the number of new entries that
// did not fit because the table was full; `gekuerzt` the number of new
// entries whose names were longer than 29 characters and were cut.
bool eintraege_laden(const Pfad& path, unsigned* nicht_uebernommen = nullptr, unsigned* gekuerzt = nullptr);

// Writes every used record; all or nothing. True only when the whole file
// was written and put in place.
bool eintraege_speichern(const Pfad& path);
