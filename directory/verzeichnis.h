#pragma once
// Changes to the participant table made in the program (adding, renaming,
// another mask, removing), under the rules the directory files keep: names of
// 1 to 29 characters of Windows-1252, no two records with the same address and
// mask, at most TEILNEHMER_MAX records. Every change sets dataChange.
#include <cstdint>
#include <string>

#include "directory/teilnehmer.h"

// Where a record came from, beside the table and in its order.
struct Herkunft {
    std::string datei;       // the file's name without folder (UTF-8); empty: added in the program
    uint16_t laenge = 0;     // the name's length in that file when it was cut to 29, else 0
};
extern Herkunft teilnehmer_herkunft[TEILNEHMER_MAX];

// The name's Windows-1252 bytes for the table, from the UTF-8 the user typed;
// `fehler` says why not, in words for the user, when it cannot be one.
struct Namenspruefung {
    std::string cp1252;
    std::string fehler;
};
Namenspruefung name_pruefen(const std::string& utf8);

// "318999" to the address, or why not.
struct Adresspruefung {
    uint32_t adresse = 0;
    std::string fehler;
};
Adresspruefung adresse_pruefen(const std::string& text);

// Each returns empty when done, otherwise why the table was left as it was (UTF-8).
// `name` is Windows-1252, as name_pruefen gives it.
std::string eintrag_anlegen(const std::string& name, uint32_t adresse, uint8_t mask);
// New name and mask of record `i`.
std::string eintrag_aendern(uint32_t i, const std::string& name, uint8_t mask);
// The records after it move up by one.
void eintrag_entfernen(uint32_t i);

// "064 226 001 000 001": the five numbers as the file writes them.
std::string eintrag_bytes(const Teilnehmer& t);
