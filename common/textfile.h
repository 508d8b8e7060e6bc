#pragma once
// Files as the Windows C runtime's text mode handles them, on every platform.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/datei.h"

// Reads the file in pieces as text mode hands it over: CR LF arrives as LF, a
// byte 0x1A ends the file. `stueck` gets each piece and answers false to stop
// early. False when the file cannot be opened or read.
bool text_stueckweise_lesen(const Pfad& path, const std::function<bool(std::string_view)>& stueck);

// Reads the whole file: CR LF arrives as LF, a byte 0x1A ends the file.
// False when it cannot be opened or read, and when it holds more than
// `grenze` bytes (then *zu_gross, if given, is set).
bool text_lesen(const Pfad& path, std::string& out, uint64_t grenze = UINT64_MAX,
                bool* zu_gross = nullptr);

// Reads the file line by line as text mode hands it over: `zeile` gets each
// line without its LF, also a last line without one. A line longer than
// `zeile_max` bytes keeps only its first `zeile_max`, so memory stays small
// whatever the file holds. False when the file cannot be opened or read.
bool text_zeilen_lesen(const Pfad& path, size_t zeile_max,
                       const std::function<void(const std::string&)>& zeile);

// Writes text with every LF as CR LF (a lone CR stays one byte), all or
// nothing (see datei_ersetzen): on any failure the old file stays as it was
// and the answer is false.
bool text_schreiben(const Pfad& path, const std::string& text);

// Like text_schreiben, for text too large to hold at once: `weiter` gets an
// empty string, appends the next piece to it and answers false once that
// piece was the last one.
bool text_schreiben_stueckweise(const Pfad& path, const std::function<bool(std::string&)>& weiter);

// The reading rules alone, in place: CR LF becomes LF, 0x1A ends the text.
void textmodus_lesen(std::string& bytes);

// The writing rule alone: appends `text` to `out` with every LF as CR LF.
void textmodus_schreiben(const std::string& text, std::string& out);
