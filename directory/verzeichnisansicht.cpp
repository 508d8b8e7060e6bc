/*
 * Presents the participant table as rows that can be searched and sorted, without changing or
 * copying a record. suchen and sortieren_nach only note what is wanted; ordnen then rebuilds
 * reihenfolge_, the list of record indices in display order, and has to run again after the table
 * changes. Display, search and text sorting all take their cells from zelle, so a search matches
 * what the columns show.
 */
#include "directory/verzeichnisansicht.h"

#include <algorithm>

#include "common/cp1252.h"
#include "directory/teilnehmer.h"
#include "directory/verzeichnis.h"

namespace {

// Letters of either case alike: ASCII and the Latin-1 letters of two UTF-8
// bytes (Ä, Ö, Ü, É ...), the ones a German directory holds.
std::string gefaltet(const std::string& utf8)
{
    std::string s = utf8;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b >= 'A' && b <= 'Z') {
            s[i] = char(b + 32);
        } else if (b == 0xC3 && i + 1 < s.size()) {
            // Upper and lower case lie 32 apart in the second byte too: Ä is C3 84, ä is C3 A4.
            // The multiplication sign (97) is no letter and ß (9F) lies past the range, so both
            // stay.
            const unsigned char c = static_cast<unsigned char>(s[i + 1]);
            if (c >= 0x80 && c <= 0x9E && c != 0x97)
                s[i + 1] = char(c + 32);
            ++i;
        }
    }
    return s;
}

// Does not check `i`; callers pass only indices below tn.
std::string zelle(uint32_t i, int spalte)
{
    const Teilnehmer& t = teilnehmer[i];
    const Herkunft& h = teilnehmer_herkunft[i];
    switch (spalte) {
    case Verzeichnisansicht::NAME: return cp1252_to_utf8(t.name);
    case Verzeichnisansicht::ADRESSE: return std::to_string(adresse_wert(t.adr0, t.adr1, t.adr2, t.adr3));
    case Verzeichnisansicht::BYTES: return eintrag_bytes(t);
    case Verzeichnisansicht::MASKE: return std::to_string(t.mask);
    case Verzeichnisansicht::DATEI: return h.datei.empty() ? "im Programm hinzugef\xC3\xBCgt" : h.datei;
    case Verzeichnisansicht::HINWEIS:
        return h.laenge ? "gek\xC3\xBCrzt, in der Datei " + std::to_string(h.laenge) + " Zeichen" : std::string();
    default: return std::string();
    }
}

} // namespace

const char* Verzeichnisansicht::ueberschrift(int spalte)
{
    // Indexed by column number, so the order has to match the column constants, and `spalte` must
    // lie below SPALTEN.
    static const char* const texte[SPALTEN] = {"Name", "Adresse", "In der Datei", "Maske", "Datei", "Hinweis"};
    return texte[spalte];
}

void Verzeichnisansicht::suchen(const std::string& text)
{
    such_ = gefaltet(text);
}

void Verzeichnisansicht::sortieren_nach(int spalte)
{
    // The same column again turns the direction round; another column starts ascending.
    aufsteigend_ = spalte == spalte_ ? !aufsteigend_ : true;
    spalte_ = spalte;
}

void Verzeichnisansicht::ordnen()
{
    reihenfolge_.clear();
    for (uint32_t i = 0; i < tn; ++i) {
        bool passt = such_.empty();
        // One matching column is enough, but the text must lie within a single cell.
        for (int s = 0; s < SPALTEN && !passt; ++s)
            passt = gefaltet(zelle(i, s)).find(such_) != std::string::npos;
        if (passt)
            reihenfolge_.push_back(i);
    }
    // Without a sort column the rows stay in table order.
    if (spalte_ < 0)
        return;
    const auto wert = [this](uint32_t i) -> int64_t {
        const Teilnehmer& t = teilnehmer[i];
        if (spalte_ == ADRESSE || spalte_ == BYTES)
            return adresse_wert(t.adr0, t.adr1, t.adr2, t.adr3) * int64_t(256) + t.mask;
        return spalte_ == MASKE ? t.mask : 0;
    };
    // Numbers by their value; equal ones keep the table's order.
    std::stable_sort(reihenfolge_.begin(), reihenfolge_.end(), [&](uint32_t a, uint32_t b) {
        const bool zahl = spalte_ == ADRESSE || spalte_ == BYTES || spalte_ == MASKE;
        const int c = zahl ? (wert(a) < wert(b) ? -1 : wert(b) < wert(a))
                           : zelle(a, spalte_).compare(zelle(b, spalte_));
        // Descending asks for c > 0 rather than the negated ascending test: equal rows must
        // compare false both ways for the sort to be valid.
        return aufsteigend_ ? c < 0 : c > 0;
    });
}

size_t Verzeichnisansicht::zeile_von(uint32_t eintrag) const
{
    // A record the search has filtered out gives the number of rows, one past the last.
    return size_t(std::find(reihenfolge_.begin(), reihenfolge_.end(), eintrag) - reihenfolge_.begin());
}

std::string Verzeichnisansicht::text(size_t zeile, int spalte) const
{
    // A view may ask for a row before it follows a change.
    return zeile < zeilen() && reihenfolge_[zeile] < tn ? zelle(reihenfolge_[zeile], spalte) : std::string();
}

bool Verzeichnisansicht::gekuerzt(size_t zeile) const
{
    return zeile < zeilen() && reihenfolge_[zeile] < tn && teilnehmer_herkunft[reihenfolge_[zeile]].laenge > 0;
}

std::string Verzeichnisansicht::zusammenfassung() const
{
    // Counts over the whole table, not just the rows found.
    unsigned gekuerzte = 0;
    for (uint32_t i = 0; i < tn; ++i)
        gekuerzte += teilnehmer_herkunft[i].laenge > 0;
    std::string s = std::to_string(tn) + " von " + std::to_string(TEILNEHMER_MAX) + " Eintr\xC3\xA4gen";
    if (zeilen() != tn)
        s += " \xC2\xB7 " + std::to_string(zeilen()) + " gefunden";
    if (gekuerzte)
        s += " \xC2\xB7 " + std::to_string(gekuerzte) + (gekuerzte == 1 ? " Name" : " Namen") +
             " beim Laden auf 29 Zeichen gek\xC3\xBCrzt (markiert)";
    return s;
}
