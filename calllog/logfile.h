#pragma once
// Log files: records "c0","c1","c2","c3" each ended by one CR, cells in UTF-8.
#include <array>
#include <cstddef>
#include <ctime>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/datei.h"

using LogRecord = std::array<std::string, 4>;

// One record as written (quotes inside a cell doubled), ending in CR.
std::string log_record_text(const LogRecord& cells);

// Writes `count` records taken from `get`, all or nothing.
bool log_speichern(const Pfad& path, size_t count,
                   const std::function<LogRecord(size_t)>& get);

// What a first pass over a log text found, taking the text in pieces.
class LogUmfang {
public:
    void lesen(std::string_view stueck);
    // Whether the text is exactly what our writer produces (after the last piece).
    bool wie_geschrieben() const;

    uint64_t bytes = 0;
    uint64_t zeilen = 1;     // line ends and one: at most this many records
    uint64_t hohe_bytes = 0; // bytes from 0x80 up

private:
    enum Stand : uint8_t { FELD_ANFANG, IM_FELD, QUOTE, NACH_FELD, NACH_CR };
    Stand stand_ = FELD_ANFANG;
    int feld_ = 0;
    bool fehler_ = false;
};

// Parses log text (as text mode hands it over), taken in pieces, into
// records. Quoted fields as usual in comma-separated text; outside quotes CR,
// LF or CR LF ends a record; past the third comma everything goes to the last
// cell. Cells are decoded as UTF-8, stray bytes taken as Windows-1252.
// `nachsichtig` reads any text that is not as our writer makes it, as files
// of the earlier format were. `record` may take the cells it is handed.
class LogLeser {
public:
    LogLeser(bool nachsichtig, std::function<void(LogRecord&)> record);
    void lesen(std::string_view stueck);
    // The text has ended.
    void ende();
    // The text was cut off: only records whose end was read are handed on.
    void abbrechen();

private:
    void parsen(bool letztes);
    void fertig();

    bool nachsichtig_;
    std::function<void(LogRecord&)> record_;
    std::string puffer_;
    LogRecord felder_;
    size_t feld_ = 0;
    bool quoted_ = false;
    // Anything since the last record end, so a trailing end adds no empty record.
    bool pending_ = false;
};

// The whole text at once.
void log_parsen(const std::string& text, const std::function<void(LogRecord&&)>& record);

// Whether the rows of this log fit in `verfuegbar` bytes of memory, at most
// three quarters of it.
bool log_passt(const LogUmfang& umfang, uint64_t verfuegbar);

enum class LogPruefung { ok, nicht_lesbar, zu_gross };

// The first pass over a log file, in pieces: its form, and whether its rows
// fit in `verfuegbar` bytes of memory (a file larger than that is not read).
LogPruefung log_pruefen(const Pfad& path, uint64_t verfuegbar, LogUmfang& umfang);

enum class LogGelesen { ganz, veraendert, nicht_lesbar };

// The second pass: reads the records of the text the first pass saw, in
// pieces. A file that no longer delivers that much has changed meanwhile
// (veraendert): the records whose end was read are handed on, a torn last one
// is not. nicht_lesbar when the file can no longer be read.
LogGelesen log_lesen(const Pfad& path, const LogUmfang& umfang, const std::function<void(LogRecord&)>& record);

// Both passes, with no bound on memory; false when it cannot be read.
bool log_laden(const Pfad& path, const std::function<void(LogRecord&&)>& record);

// "ZEV_log_20YY_MM_DD" of the given local date.
std::string log_default_name(const std::tm& local);
