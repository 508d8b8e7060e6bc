/*
 * Turns a participant's state values into display texts. Current states go through one list, whose
 * order zustand_text() keeps when joining the words. hinweise_text() reads the event counters
 * instead, so it can still report a flag that has since cleared.
 */
#include "standort/worte.h"

namespace {

const char* const MAL = "\xC3\x97";  // "×"

// "10:42" in local time, as the log shows its times.
std::string uhrzeit(Zeit_ms ms)
{
    const std::string s = zeitstempel_text(time_t(sekunde_von(ms)));
    // Counted from the end: "10:42:07" gives "10:42". A text under 8 characters would wrap the
    // position and throw.
    return s.substr(s.size() - 8, 5);
}

} // namespace

// Entries must follow the enum's values, since zustandswort() indexes by them. The literal is
// split after \xBC because the hex escape would otherwise swallow "be".
const Zustandswort ZUSTANDSWORTE[ZUSTAENDE] = {
    {Zustand::LOW_BATT, "low_batt", "low batt"},
    {Zustand::PILOTTON, "pilotton_ausfall", "Pilotton Ausfall"},
    {Zustand::UEBERFAELLIG, "ueberfaellig", "Lebendmeldung \xC3\xBC" "berf\xC3\xA4llig"},
    {Zustand::SCHWACH, "schwach", "schwaches Signal"},
};

const char* const WORT_OK = "OK";
const char* const WORT_NICHT_GEHOERT = "nicht geh\xC3\xB6rt";

const char* zustandswort(Zustand z)
{
    return ZUSTANDSWORTE[int(z)].wort;
}

std::vector<Zustand> zustaende(const Teilnehmerstand& z)
{
    std::vector<Zustand> s;
    // Empty also means heard with nothing wrong; gehoert() tells the two apart.
    if (!z.gehoert())
        return s;
    if (z.low_batt)
        s.push_back(Zustand::LOW_BATT);
    if (z.pilotton)
        s.push_back(Zustand::PILOTTON);
    if (z.ueberfaellig)
        s.push_back(Zustand::UEBERFAELLIG);
    if (z.schwach)
        s.push_back(Zustand::SCHWACH);
    return s;
}

std::string zustand_text(const Teilnehmerstand& z)
{
    if (!z.gehoert())
        return WORT_NICHT_GEHOERT;
    std::string s;
    for (Zustand w : zustaende(z))
        s += (s.empty() ? "" : ", ") + std::string(zustandswort(w));
    return s.empty() ? WORT_OK : s;
}

std::string hinweise_text(const Teilnehmerstand& z)
{
    std::string s;
    const auto dazu = [&s](const std::string& text) { s += (s.empty() ? "" : ", ") + text; };
    // Flags give their count, "low batt 3×"; battery change and overdue give only the latest time.
    if (z.low_batt_hinweis.anzahl)
        dazu(std::string(zustandswort(Zustand::LOW_BATT)) + " " + std::to_string(z.low_batt_hinweis.anzahl) + MAL);
    if (z.batteriewechsel.anzahl)
        dazu("Batteriewechsel " + uhrzeit(z.batteriewechsel.zuletzt_ms));
    if (z.pilotton_hinweis.anzahl)
        dazu(std::string(zustandswort(Zustand::PILOTTON)) + " " + std::to_string(z.pilotton_hinweis.anzahl) + MAL);
    if (z.ueberfaellig_hinweis.anzahl)
        dazu("\xC3\xBC" "berf\xC3\xA4llig " + uhrzeit(z.ueberfaellig_hinweis.zuletzt_ms));
    return s;
}
