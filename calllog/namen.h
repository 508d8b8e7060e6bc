#pragma once
// Participant names as the log rows keep them: each name stored once and
// referred to by its number, so a row of a named sender costs two bytes of name.
#include <cstdint>
#include <string>

// Number 0 is "unbekannt", the name of a sender the directory does not know.
constexpr uint16_t NAME_UNBEKANNT = 0;
// Numbers fit in 14 bits; the directory holds at most 1024 names.
constexpr uint16_t NAMEN_MAX = 16384;

// The number of a Windows-1252 name, or NAME_UNBEKANNT for none. On the
// user-interface thread only.
uint16_t name_nummer(const char* cp1252);

// The name as UTF-8. Any thread may ask for a number it was handed.
const std::string& name_text(uint16_t nummer);
