/*
 * Adds, renames and removes records of the participant table, keeping the records, their parallel
 * origin entries and the lookup index in step. Typed text goes first through name_pruefen and
 * adresse_pruefen, which give either a usable value or a German message for the user. Adding and
 * changing then test mask and duplicates before the first write, so a refusal leaves the table
 * untouched. Each change that goes through ends in geaendert.
 */
#include "directory/verzeichnis.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "common/cp1252.h"

Herkunft teilnehmer_herkunft[TEILNEHMER_MAX];

namespace {

constexpr size_t NAME_MAX_ZEICHEN = sizeof(Teilnehmer::name) - 1;

// Length of the UTF-8 sequence its first byte announces; 1 for a stray byte.
size_t folge_laenge(unsigned char b)
{
    return b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
}

// The record that already has this address and mask, other than `ausser`; tn for none.
uint32_t gleicher(uint32_t adresse, uint8_t mask, uint32_t ausser)
{
    for (uint32_t i = 0; i < tn; ++i) {
        const Teilnehmer& t = teilnehmer[i];
        if (i != ausser && adresse_wert(t.adr0, t.adr1, t.adr2, t.adr3) == adresse && t.mask == mask)
            return i;
    }
    return tn;
}

// Words for the user when another record holds this pair, else empty. Passing tn as `ausser`
// leaves no record out, because the scan stops before tn.
std::string doppelt(uint32_t adresse, uint8_t mask, uint32_t ausser)
{
    const uint32_t i = gleicher(adresse, mask, ausser);
    if (i == tn)
        return std::string();
    return "Die Adresse " + std::to_string(adresse) + " mit der Maske " + std::to_string(mask) +
           " steht schon im Verzeichnis: \xE2\x80\x9E" + cp1252_to_utf8(teilnehmer[i].name) + "\xE2\x80\x9C.";
}

// Mask 128 has only bit 7 and is refused; 129 passes because of bit 0.
std::string maske_pruefen(uint8_t mask)
{
    // Only bits 0 to 6 count in the lookup: without one of them the name would never show.
    if (mask & 0x7F)
        return std::string();
    return "Mit der Maske " + std::to_string(mask) +
           " gilt der Name f\xC3\xBCr keinen Status; 127 gilt f\xC3\xBCr jeden.";
}

// Clearing all 30 bytes first removes the tail of a longer old name, and copying at most 29 leaves
// the terminating zero in place.
void name_setzen(Teilnehmer& t, const std::string& name)
{
    std::memset(t.name, 0, sizeof t.name);
    std::memcpy(t.name, name.data(), std::min(name.size(), NAME_MAX_ZEICHEN));
}

// Called last, once records and tn are final: the index is built from both, and a lookup before
// that would still answer from the old table.
void geaendert()
{
    teilnehmer_geaendert();
    dataChange = 1;
}

} // namespace

Namenspruefung name_pruefen(const std::string& utf8)
{
    Namenspruefung p;
    const std::optional<std::string> bytes = utf8_to_cp1252(utf8);
    if (!bytes) {
        p.fehler = "Der Name ist kein g\xC3\xBCltiger Text.";
        return p;
    }
    if (bytes->find_first_not_of(' ') == std::string::npos) {
        p.fehler = "Der Name ist leer.";
        return p;
    }
    // Character by character: a '?' in the result may be a character Windows-1252 lacks.
    for (size_t i = 0; i < utf8.size();) {
        const std::string zeichen = utf8.substr(i, folge_laenge(static_cast<unsigned char>(utf8[i])));
        // A character counts as present only if it survives the way to Windows-1252 and back: a
        // typed '?' returns as itself, while a character replaced by '?' comes back different.
        const std::string byte = utf8_to_cp1252(zeichen).value_or("?");
        if (cp1252_to_utf8(byte) != zeichen) {
            p.fehler = "Das Zeichen \xE2\x80\x9E" + zeichen +
                       "\xE2\x80\x9C gibt es in Windows-1252 nicht; die Namen im Verzeichnis "
                       "sind Windows-1252.";
            return p;
        }
        // A TAB or line end would break the file's line; 0x1A would end the file.
        const unsigned char b = static_cast<unsigned char>(byte[0]);
        // U+0080 to U+009F are control characters too, in UTF-8 the bytes C2 80 to C2 9F; the test
        // on `b` alone would not catch them.
        const bool c1 = zeichen.size() == 2 && zeichen[0] == '\xC2' && static_cast<unsigned char>(zeichen[1]) < 0xA0;
        if (b < 0x20 || b == 0x7F || c1) {
            p.fehler = "Der Name darf keine Tabulatoren, Zeilenumbr\xC3\xBC" "che oder Steuerzeichen enthalten.";
            return p;
        }
        i += zeichen.size();
    }
    // Counted in Windows-1252 bytes, so 29 umlauts fit although they take 58 bytes as UTF-8.
    if (bytes->size() > NAME_MAX_ZEICHEN) {
        p.fehler = "Der Name hat " + std::to_string(bytes->size()) + " Zeichen; erlaubt sind h\xC3\xB6" "chstens " +
                   std::to_string(NAME_MAX_ZEICHEN) + ".";
        return p;
    }
    p.cp1252 = *bytes;
    return p;
}

Adresspruefung adresse_pruefen(const std::string& text)
{
    Adresspruefung p;
    const size_t anfang = text.find_first_not_of(' ');
    const size_t ende = text.find_last_not_of(' ');
    const std::string ziffern = anfang == std::string::npos ? std::string() : text.substr(anfang, ende - anfang + 1);
    uint64_t wert = 0;
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum, so the range test
    // below sees the true value. Longer input is already refused here, whatever the sum becomes.
    bool ok = !ziffern.empty() && ziffern.size() <= 10;
    for (char c : ziffern) {
        ok = ok && c >= '0' && c <= '9';
        wert = wert * 10 + uint64_t(c - '0');
    }
    if (!ok || wert > UINT32_MAX) {
        p.fehler = "Die Adresse ist eine Zahl von 0 bis 4294967295, wie sie die Spalte \xE2\x80\x9E" "Adresse\xE2\x80\x9C "
                   "der \xC3\x9C" "bersicht zeigt.";
        return p;
    }
    p.adresse = uint32_t(wert);
    return p;
}

std::string eintrag_anlegen(const std::string& name, uint32_t adresse, uint8_t mask)
{
    if (tn >= TEILNEHMER_MAX)
        return "Das Teilnehmerverzeichnis ist voll (" + std::to_string(TEILNEHMER_MAX) + " Eintr\xC3\xA4ge).";
    std::string fehler = maske_pruefen(mask);
    if (fehler.empty())
        fehler = doppelt(adresse, mask, tn);
    if (!fehler.empty())
        return fehler;
    Teilnehmer& t = teilnehmer[tn];
    name_setzen(t, name);
    // Lowest byte first, the reverse of adresse_wert: 318999 becomes 23, 222, 4, 0.
    t.adr0 = uint8_t(adresse);
    t.adr1 = uint8_t(adresse >> 8);
    t.adr2 = uint8_t(adresse >> 16);
    t.adr3 = uint8_t(adresse >> 24);
    t.mask = mask;
    teilnehmer_herkunft[tn] = Herkunft{};
    ++tn;
    geaendert();
    return std::string();
}

std::string eintrag_aendern(uint32_t i, const std::string& name, uint8_t mask)
{
    if (i >= tn)
        return std::string();
    Teilnehmer& t = teilnehmer[i];
    // A record loaded with a mask that finds nothing may keep it while it is renamed.
    std::string fehler = mask == t.mask ? std::string() : maske_pruefen(mask);
    // The record itself is left out, or a new name under an unchanged mask would be refused as its
    // own duplicate.
    if (fehler.empty())
        fehler = doppelt(adresse_wert(t.adr0, t.adr1, t.adr2, t.adr3), mask, i);
    if (!fehler.empty())
        return fehler;
    // Compared before name_setzen overwrites the old name. A new name is no longer the cut one, so
    // the note goes; a change of mask alone keeps it.
    if (name != t.name)
        teilnehmer_herkunft[i].laenge = 0;
    name_setzen(t, name);
    t.mask = mask;
    geaendert();
    return std::string();
}

void eintrag_entfernen(uint32_t i)
{
    if (i >= tn)
        return;
    // Shifting instead of filling the gap with the last record keeps the table's order, which
    // decides the name found when several records apply.
    for (uint32_t k = i + 1; k < tn; ++k) {
        teilnehmer[k - 1] = teilnehmer[k];
        teilnehmer_herkunft[k - 1] = std::move(teilnehmer_herkunft[k]);
    }
    --tn;
    // Every record from tn on is all zero, as the lookup and the writer expect.
    teilnehmer[tn] = Teilnehmer{};
    teilnehmer_herkunft[tn] = Herkunft{};
    geaendert();
}

std::string eintrag_bytes(const Teilnehmer& t)
{
    // Five numbers of three digits and four blanks make 19 characters plus the zero. The fixed
    // width matters: the loader reads number i at column 4 * i.
    char text[24];
    std::snprintf(text, sizeof text, "%03u %03u %03u %03u %03u", unsigned(t.adr0), unsigned(t.adr1), unsigned(t.adr2),
                  unsigned(t.adr3), unsigned(t.mask));
    return text;
}
