#pragma once
// A log text checked and read in pieces of `schritt` bytes, as a file is.
#include <string>
#include <string_view>
#include <vector>

#include "calllog/logfile.h"

inline std::vector<LogRecord> stueckweise_parsen(const std::string& text, size_t schritt)
{
    LogUmfang umfang;
    for (size_t i = 0; i < text.size(); i += schritt)
        umfang.lesen(std::string_view(text).substr(i, schritt));
    std::vector<LogRecord> records;
    LogLeser leser(!umfang.wie_geschrieben(), [&](LogRecord& r) { records.push_back(r); });
    for (size_t i = 0; i < text.size(); i += schritt)
        leser.lesen(std::string_view(text).substr(i, schritt));
    leser.ende();
    return records;
}
