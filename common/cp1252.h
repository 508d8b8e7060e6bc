#pragma once
// The program's own text is Windows-1252; the toolkit and log files speak UTF-8.
#include <optional>
#include <string>
#include <string_view>

std::string cp1252_to_utf8(const std::string& bytes);

// Valid UTF-8 sequences are decoded; any byte that is not part of one is taken
// as a Windows-1252 character. The result is always valid UTF-8.
std::string utf8_lenient(const std::string& bytes);

// Strict UTF-8 to Windows-1252: none when `utf8` is not valid UTF-8 (overlong
// forms and surrogates included); characters Windows-1252 lacks become '?'.
std::optional<std::string> utf8_to_cp1252(const std::string& utf8);

// Length of the valid UTF-8 sequence at s[i], or 0 if there is none.
size_t utf8_seq(std::string_view s, size_t i);
