#pragma once
// An overview of names that a spreadsheet would split, convert or evaluate,
// or a browser take for markup: the exports' common fixture.
#include <cstdint>
#include <string>
#include <vector>

#include "common/cp1252.h"
#include "overview/uebersicht.h"
#include "tests/overview/telegramm_fall.h"

inline const std::vector<std::string>& heikle_namen()
{
    static const std::vector<std::string> namen = {
        "M\xC3\xBCller, Zi. 7",
        "1,5 OG",
        "Flur; Nord",
        "Schrank 19\"",
        "\"zitiert\"",
        "0815",
        "1E5",
        "12.03.2024",
        "=HYPERLINK(\"http://x\",\"y\")",
        "=cmd|' /C calc'!A0",
        "+49 170",
        "-5",
        "@SUMME(A1)",
        "\tEinzug",
        cp1252_to_utf8("\x80 \x84Zitat\x93 \x96 \x9C \xDF"),
        "<b>fett</b> & Co",
    };
    return namen;
}

// Name i has address 1000 + i. Every other name is heard once, at
// 2026/12/16 00:56:0(i % 10) with signal 10 * i; the first with a low battery.
inline void heikle_uebersicht(Uebersicht& u)
{
    const std::vector<std::string>& namen = heikle_namen();
    std::vector<Verzeichniseintrag> eintraege;
    for (size_t i = 0; i < namen.size(); ++i)
        eintraege.push_back({namen[i], uint32_t(1000 + i)});
    u.verzeichnis_uebernehmen(eintraege);
    u.datei_gelesen("konfig.vlk");
    u.datei_gelesen("Station \xC3\x9C.pag");
    for (size_t i = 0; i < namen.size(); i += 2)
        u.empfangen(telegramm("2026/12/16 00:56:0" + std::to_string(i % 10), namen[i], uint32_t(1000 + i),
                     uint8_t(i == 0 ? 0x81 : 1), 1, uint8_t(10 * i)));
    u.ordnen();
}
