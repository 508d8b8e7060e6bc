#pragma once
// The words of a participant's state and hints, the same in the window, the
// files and the report: one table, each view joins them as it shows them.
#include <string>
#include <vector>

#include "standort/standort.h"

// What a participant's state can say, in the order the texts list it.
enum class Zustand { LOW_BATT, PILOTTON, UEBERFAELLIG, SCHWACH };
constexpr int ZUSTAENDE = 4;

struct Zustandswort {
    Zustand zustand;
    const char* code;  // fixed, for machines: "low_batt"
    const char* wort;  // for people (UTF-8): "low batt"
};
// In the order of Zustand.
extern const Zustandswort ZUSTANDSWORTE[ZUSTAENDE];
const char* zustandswort(Zustand z);

// The words for a participant heard with none of the states above, and one not heard.
extern const char* const WORT_OK;
extern const char* const WORT_NICHT_GEHOERT;

// The states that hold for `z`, in the order of Zustand; none when not heard.
std::vector<Zustand> zustaende(const Teilnehmerstand& z);
// "low batt, schwaches Signal", "OK" or "nicht gehört".
std::string zustand_text(const Teilnehmerstand& z);
// "low batt 3×, Batteriewechsel 10:42, Pilotton Ausfall 1×, überfällig 11:00" (local time), or "".
std::string hinweise_text(const Teilnehmerstand& z);
