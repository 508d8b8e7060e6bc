#pragma once
// The program's own text is Windows-1252; the toolkit and log files speak UTF-8.
#include <string>

std::string cp1252_to_utf8(const std::string& bytes);

// Valid UTF-8 sequences are decoded; any byte that is not part of one is taken
// as a Windows-1252 character. The result is always valid UTF-8.
std::string utf8_lenient(const std::string& bytes);
