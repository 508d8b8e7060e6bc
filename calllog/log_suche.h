#pragma once
// Finding rows of the log table: by text in the name, the address or the call
// type (case folded, umlauts included), by colour and by a time span. The
// search looks at the rows in pieces, so the user-interface thread can go on
// taking telegrams between them, and follows rows appended after it began.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calllog/log_rows.h"

struct Suchkriterien {
    std::string text;            // UTF-8; empty: any text
    bool ganze_zelle = false;    // the text is the whole cell, not a part of it
    bool nur_rote = false;       // only red rows
    // Time stamps as the log writes them ("2024/03/05 14:07:09"), both
    // included; none: open on that side.
    std::optional<std::string> von, bis;

    bool leer() const { return text.empty() && !nur_rote && !von && !bis; }
    bool operator==(const Suchkriterien& o) const
    {
        return text == o.text && ganze_zelle == o.ganze_zelle && nur_rote == o.nur_rote && von == o.von &&
               bis == o.bis;
    }
    bool operator!=(const Suchkriterien& o) const { return !(*this == o); }
};

// The text in lower case, character by character (ASCII, the Latin letters
// of Windows-1252 and Unicode's Latin-1 and Latin Extended-A, Greek,
// Cyrillic), appended to `aus`. Bytes that are no UTF-8 stay as they are.
void klein_anhaengen(std::string_view utf8, std::string& aus);
std::string klein(std::string_view utf8);

// A point in time as a user types it, "2024/03/05", "05.03.2024", each with
// "14:07" or "14:07:09" behind, as a time stamp of the log. What is left out
// is the start of that day or minute, or with `ende` its last second. None
// when it is no such time (or lies outside the years 2000 to 2255 the log's
// time stamps show).
std::optional<std::string> zeitpunkt_lesen(std::string_view text, bool ende);

class LogSuche {
public:
    explicit LogSuche(Suchkriterien kriterien);
    const Suchkriterien& kriterien() const { return k_; }

    // Looks at up to `hoechstens` of the rows it has not seen yet, in order,
    // and returns how many; rows appended meanwhile are seen in their turn.
    // A table blanked since (a log loaded) is searched again from the start.
    size_t weiter(const LogRows& rows, size_t hoechstens);
    // Every row of the table has been looked at.
    bool fertig(const LogRows& rows) const { return gelesen_ == rows.size() && leerungen_ == rows.clearings(); }
    // Rows looked at.
    size_t gelesen() const { return gelesen_; }
    // How often the hits started over (a blanked table); a view of them
    // starts over with it.
    uint64_t neu_begonnen() const { return leerungen_; }

    // The hits, as row numbers in ascending order.
    size_t anzahl() const { return treffer_.size(); }
    size_t zeile(size_t treffer) const { return treffer_[treffer]; }
    // The first hit below row `zeile`, the last above it, the one at it.
    std::optional<size_t> nach(size_t zeile) const;
    std::optional<size_t> vor(size_t zeile) const;
    std::optional<size_t> bei(size_t zeile) const;

private:
    bool passt(const LogRows& rows, size_t zeile, const Telegramm* t, bool rot);
    bool text_passt(const Telegramm& t);
    bool text_passt(std::string_view zelle);
    // The needle in the folded text, or as all of it (leading blanks aside).
    bool enthalten(std::string_view gefaltet) const;
    bool adresse_passt(uint32_t adresse, uint8_t status);
    bool zeit_passt(std::string_view stempel) const;

    Suchkriterien k_;
    std::string nadel_;          // the text in lower case
    bool adresse_moeglich_;      // only digits and blanks: an address cell may hold it
    std::optional<time_t> von_, bis_;
    // What is known of each name, call type with status, and lately seen
    // address with status: 0 not yet, 1 matches, 2 does not.
    std::vector<int8_t> namen_, rufarten_;
    struct Adressprobe {
        uint64_t schluessel = 0;
        bool passt = false;
    };
    std::vector<Adressprobe> adressen_;
    std::string platz_, gefaltet_;

    std::deque<size_t> treffer_;
    size_t gelesen_ = 0;
    uint64_t leerungen_ = 0;
};
