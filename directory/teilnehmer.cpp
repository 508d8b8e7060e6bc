#include "directory/teilnehmer.h"

#include <algorithm>
#include <array>
#include <unordered_map>

Teilnehmer teilnehmer[TEILNEHMER_MAX];
uint32_t tn = 0;
uint8_t dataChange = 0;

namespace {

constexpr uint16_t KEINER = UINT16_MAX;
constexpr int STATUS_BITS = 7;

// Per address and status bit, the first record in table order that applies:
// a lookup takes the first of those its status has, without a scan.
std::unordered_map<uint32_t, std::array<uint16_t, STATUS_BITS>> erste;

} // namespace

uint32_t adresse_wert(uint8_t adr0, uint8_t adr1, uint8_t adr2, uint8_t adr3)
{
    return uint32_t(adr3) << 24 | uint32_t(adr2) << 16 | uint32_t(adr1) << 8 | adr0;
}

void teilnehmer_geaendert()
{
    erste.clear();
    for (uint32_t i = 0; i < tn; ++i) {
        const Teilnehmer& t = teilnehmer[i];
        auto [it, neu] = erste.try_emplace(adresse_wert(t.adr0, t.adr1, t.adr2, t.adr3));
        if (neu)
            it->second.fill(KEINER);
        for (int b = 0; b < STATUS_BITS; ++b)
            if (t.mask >> b & 1)
                it->second[b] = std::min(it->second[b], uint16_t(i));
    }
}

const char* teilnehmer_suchen(uint8_t adr0, uint8_t adr1, uint8_t adr2, uint8_t adr3, uint8_t status)
{
    const auto it = erste.find(adresse_wert(adr0, adr1, adr2, adr3));
    if (it == erste.end())
        return nullptr;
    uint16_t i = KEINER;
    for (int b = 0; b < STATUS_BITS; ++b)
        if (status >> b & 1)
            i = std::min(i, it->second[b]);
    // A table emptied without telling the index finds nothing past its end.
    return i < tn ? teilnehmer[i].name : nullptr;
}
