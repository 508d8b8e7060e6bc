#pragma once
// Live telegrams for the overview's tests, written as the log shows them.
#include <cstdio>
#include <ctime>
#include <map>
#include <string>

#include "calllog/namen.h"
#include "common/cp1252.h"
#include "calllog/telegram.h"

// The Windows-1252 bytes of a UTF-8 name, as the directory holds it.
inline std::string cp1252_von(const std::string& utf8)
{
    static const std::map<std::string, char> bytes = [] {
        std::map<std::string, char> m;
        for (int b = 1; b < 256; ++b)
            m.emplace(cp1252_to_utf8(std::string(1, char(b))), char(b));
        return m;
    }();
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        size_t n = 1;
        while (i + n < utf8.size() && (uint8_t(utf8[i + n]) & 0xC0) == 0x80)
            ++n;
        out += bytes.at(utf8.substr(i, n));
        i += n;
    }
    return out;
}

// A live telegram at a local time "2026/12/15 10:00:01" (any other text: a
// time no check looks at) from a sender the log names `name` (UTF-8).
inline Telegramm telegramm(const std::string& zeit, const std::string& name, uint32_t adresse, uint8_t status,
                    uint8_t modus, uint8_t rssi)
{
    Telegramm t;
    std::tm local{};
    if (std::sscanf(zeit.c_str(), "%d/%d/%d %d:%d:%d", &local.tm_year, &local.tm_mon, &local.tm_mday,
                    &local.tm_hour, &local.tm_min, &local.tm_sec) == 6) {
        local.tm_year -= 1900;
        local.tm_mon -= 1;
        local.tm_isdst = -1;
        t.zeit = std::mktime(&local);
    }
    t.name = name == "unbekannt" ? NAME_UNBEKANNT : name_nummer(cp1252_von(name).c_str());
    t.adresse = adresse;
    t.status = status;
    t.modus = modus;
    t.rssi = rssi;
    return t;
}

