#include "directory/teilnehmer.h"

Teilnehmer teilnehmer[TEILNEHMER_MAX];
uint32_t tn = 0;
uint8_t dataChange = 0;

uint32_t adresse_wert(uint8_t adr0, uint8_t adr1, uint8_t adr2, uint8_t adr3)
{
    return uint32_t(adr3) << 24 | uint32_t(adr2) << 16 | uint32_t(adr1) << 8 | adr0;
}

const char* teilnehmer_suchen(uint8_t adr0, uint8_t adr1, uint8_t adr2, uint8_t adr3, uint8_t status)
{
    for (uint32_t i = 0; i < tn; ++i) {
        const Teilnehmer& t = teilnehmer[i];
        if (t.adr0 == adr0 && t.adr1 == adr1 && t.adr2 == adr2 && t.adr3 == adr3
            && (t.mask & status & 0x7F) != 0)
            return t.name;
    }
    return nullptr;
}
