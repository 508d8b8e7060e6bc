#pragma once
// Log files: records "c0","c1","c2","c3" each ended by one CR, cells in UTF-8.
#include <array>
#include <cstddef>
#include <ctime>
#include <cstdint>
#include <functional>
#include <string>

#include "common/datei.h"

using LogRecord = std::array<std::string, 4>;

// One record as written (quotes inside a cell doubled), ending in CR.
std::string log_record_text(const LogRecord& cells);

// Writes `count` records taken from `get`, all or nothing.
bool log_speichern(const Pfad& path, size_t count,
                   const std::function<LogRecord(size_t)>& get);

// Parses a log file's bytes (as text mode hands them over) into records.
// Quoted fields as usual in comma-separated text; outside quotes CR, LF or
// CR LF ends a record; past the third comma everything goes to the last
// cell. Cells are decoded as UTF-8, stray bytes taken as Windows-1252.
void log_parsen(const std::string& text, const std::function<void(LogRecord&&)>& record);

// Whether the rows of this log text fit in `verfuegbar` bytes of memory
// besides the text itself, at most three quarters of it.
bool log_passt(const std::string& text, uint64_t verfuegbar);

// Reads the file; false when it cannot be opened.
bool log_laden(const Pfad& path, const std::function<void(LogRecord&&)>& record);

// "ZEV_log_20YY_MM_DD" of the given local date.
std::string log_default_name(const std::tm& local);
