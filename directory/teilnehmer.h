#pragma once
// The participant table: named addresses that give telegram senders their names.
#include <cstdint>

struct Teilnehmer {
    char name[30];  // zero-terminated, 1 to 29 bytes of Windows-1252 in a used record
    uint8_t adr0;
    uint8_t adr1;
    uint8_t adr2;
    uint8_t adr3;
    uint8_t mask;   // status bits 0..6 this name applies to
};

constexpr uint32_t TEILNEHMER_MAX = 1024;

extern Teilnehmer teilnehmer[TEILNEHMER_MAX];
extern uint32_t tn;

// Set when a pager file was merged since the last save that completed.
extern uint8_t dataChange;

// The 32-bit address of these bytes, adr0 the lowest.
uint32_t adresse_wert(uint8_t adr0, uint8_t adr1, uint8_t adr2, uint8_t adr3);

// Builds the lookup's index from the table anew: whatever changes the
// table's records or tn calls it before the next lookup.
void teilnehmer_geaendert();

// The name of the first record with this address whose mask shares one of
// the status bits 0..6, or nullptr.
const char* teilnehmer_suchen(uint8_t adr0, uint8_t adr1, uint8_t adr2, uint8_t adr3, uint8_t status);
