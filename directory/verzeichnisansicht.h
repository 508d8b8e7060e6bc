#pragma once
// What the directory window lists: the records of the participant table,
// found by a search text and sorted by a column.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Verzeichnisansicht {
public:
    enum Spalte { NAME, ADRESSE, BYTES, MASKE, DATEI, HINWEIS, SPALTEN };
    // UTF-8.
    static const char* ueberschrift(int spalte);

    // Only records with this text (UTF-8, letters of either case) in one of their columns; empty: all.
    void suchen(const std::string& text);
    // A header click: sorts by that column, the same column again reverses.
    void sortieren_nach(int spalte);
    int sortierspalte() const { return spalte_; }
    bool aufsteigend() const { return aufsteigend_; }
    // Takes the table as it is now.
    void ordnen();

    size_t zeilen() const { return reihenfolge_.size(); }
    // The record's place in the table.
    uint32_t eintrag(size_t zeile) const { return reihenfolge_[zeile]; }
    // The row of that record, or zeilen() when it is not shown.
    size_t zeile_von(uint32_t eintrag) const;
    std::string text(size_t zeile, int spalte) const;
    // Its name was cut to 29 characters when its file was read.
    bool gekuerzt(size_t zeile) const;
    // "212 Einträge · 3 Namen beim Laden auf 29 Zeichen gekürzt (markiert)"
    std::string zusammenfassung() const;

private:
    std::string such_;  // folded
    int spalte_ = -1;   // unsorted: table order
    bool aufsteigend_ = true;
    std::vector<uint32_t> reihenfolge_;
};
