#include "calllog/namen.h"

#include <array>
#include <memory>
#include <unordered_map>

#include "common/cp1252.h"

namespace {

// Blocks that never move: a thread reading a name handed to it never meets
// one being added.
constexpr size_t BLOCK = 256;
std::array<std::unique_ptr<std::string[]>, NAMEN_MAX / BLOCK> bloecke;
std::unordered_map<std::string, uint16_t> nummern;
// Number 0 is taken by "unbekannt".
size_t anzahl = 1;

} // namespace

uint16_t name_nummer(const char* cp1252)
{
    if (!cp1252)
        return NAME_UNBEKANNT;
    const auto [eintrag, neu] = nummern.emplace(cp1252, uint16_t(anzahl));
    if (neu) {
        // More names than a directory can hold: cannot happen, and must not corrupt a row.
        if (anzahl == NAMEN_MAX) {
            nummern.erase(eintrag);
            return NAME_UNBEKANNT;
        }
        std::unique_ptr<std::string[]>& block = bloecke[anzahl / BLOCK];
        if (!block)
            block.reset(new std::string[BLOCK]);
        block[anzahl % BLOCK] = cp1252_to_utf8(cp1252);
        ++anzahl;
    }
    return eintrag->second;
}

const std::string& name_text(uint16_t nummer)
{
    static const std::string unbekannt = "unbekannt";
    return nummer == NAME_UNBEKANNT ? unbekannt : bloecke[nummer / BLOCK][nummer % BLOCK];
}
