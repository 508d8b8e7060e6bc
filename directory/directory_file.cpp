#include "directory/directory_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "common/cp1252.h"
#include "common/textfile.h"
#include "directory/teilnehmer.h"
#include "directory/verzeichnis.h"

namespace {

// Longer lines keep only their start: no real entry comes near this.
constexpr size_t ZEILE_MAX = 4096;
// New entries that did not fit, each counted once; past DRAUSSEN_MAX distinct
// ones the rest are counted without the duplicate test, so memory stays bounded.
constexpr size_t DRAUSSEN_MAX = 65536;
struct Draussen {
    std::set<uint64_t> gesehen;
    unsigned weitere = 0;
    unsigned anzahl() const { return unsigned(gesehen.size()) + weitere; }
    void zaehlen(uint64_t k)
    {
        if (gesehen.size() < DRAUSSEN_MAX)
            gesehen.insert(k);
        else if (!gesehen.count(k))
            ++weitere;
    }
};

// The five values packed into one key, for the duplicate test.
uint64_t schluessel(const uint8_t (&werte)[5])
{
    uint64_t k = 0;
    for (uint8_t w : werte)
        k = (k << 8) | w;
    return k;
}

bool schon_da(const uint8_t (&werte)[5])
{
    for (uint32_t i = 0; i < tn; ++i) {
        const Teilnehmer& t = teilnehmer[i];
        if (t.adr0 == werte[0] && t.adr1 == werte[1] && t.adr2 == werte[2]
            && t.adr3 == werte[3] && t.mask == werte[4])
            return true;
    }
    return false;
}

// One line without its line end; `draussen` collects the entries that did not
// fit, `gekuerzt` counts the names cut; the new records came from `datei`.
void zeile_verarbeiten(std::string zeile, Draussen& draussen, unsigned& gekuerzt, const std::string& datei)
{
    // The line ends at a zero byte, as it did for the C string functions.
    zeile.resize(std::strlen(zeile.c_str()));
    if (zeile.find("Eintrag:") == std::string::npos)
        return;

    const size_t blank = zeile.find(' ');
    const std::string rest = blank == std::string::npos ? std::string() : zeile.substr(blank + 1);
    const std::string name = rest.substr(0, rest.find('\t'));
    const size_t tab = zeile.find('\t');
    const std::string zahlen = tab == std::string::npos ? std::string() : zeile.substr(tab + 1);
    if (name.empty())
        return;

    uint8_t werte[5];
    for (size_t i = 0; i < 5; ++i) {
        const size_t spalte = 4 * i;
        const std::string feld = spalte < zahlen.size() ? zahlen.substr(spalte, 3) : std::string();
        // atoi of at most three characters cannot overflow; the low 8 bits count.
        werte[i] = static_cast<uint8_t>(std::atoi(feld.c_str()));
    }
    if (schon_da(werte))
        return;
    if (tn >= TEILNEHMER_MAX) {
        draussen.zaehlen(schluessel(werte));
        return;
    }

    Teilnehmer& t = teilnehmer[tn];
    const size_t laenge = std::min(name.size(), sizeof t.name - 1);
    teilnehmer_herkunft[tn] = {datei, uint16_t(name.size() > laenge ? std::min<size_t>(name.size(), UINT16_MAX) : 0)};
    gekuerzt += name.size() > laenge;
    ++tn;
    std::memcpy(t.name, name.data(), laenge);
    t.name[laenge] = '\0';
    t.adr0 = werte[0];
    t.adr1 = werte[1];
    t.adr2 = werte[2];
    t.adr3 = werte[3];
    t.mask = werte[4];
}

} // namespace

bool eintraege_laden(const Pfad& path, unsigned* nicht_uebernommen, unsigned* gekuerzt)
{
    if (nicht_uebernommen)
        *nicht_uebernommen = 0;
    if (gekuerzt)
        *gekuerzt = 0;
    // Line by line, so a huge file costs no more memory than a small one.
    Draussen draussen;
    unsigned gekuerzte = 0;
    const std::string datei = utf8_lenient(path.filename().u8string());
    const bool ok = text_zeilen_lesen(path, ZEILE_MAX, [&](const std::string& zeile) {
        zeile_verarbeiten(zeile, draussen, gekuerzte, datei);
    });
    teilnehmer_geaendert();
    if (!ok)
        return false;
    if (nicht_uebernommen)
        *nicht_uebernommen = draussen.anzahl();
    if (gekuerzt)
        *gekuerzt = gekuerzte;
    return true;
}

bool eintraege_speichern(const Pfad& path)
{
    std::string text;
    for (uint32_t i = 0; i < tn; ++i) {
        const Teilnehmer& t = teilnehmer[i];
        text += "Eintrag: ";
        text += t.name;
        text += '\t';
        text += eintrag_bytes(t);
        text += '\n';
    }
    return text_schreiben(path, text);
}
