#include "overview/wiederherstellen.h"

#include <vector>

#include "common/cp1252.h"

bool uebersicht_wiederherstellen(Archiv& archiv, Uebersicht& uebersicht, time_t jetzt)
{
    // Our own receiver's telegrams get the name number their row had: by the
    // store's name number, looked up once each.
    std::vector<int32_t> nummern;
    const bool ganz = archiv.wiedergeben([&](const ArchivTelegramm& a) {
        if (!a.empfaenger.empty()) {
            uebersicht.empfangen(a.t, a.name, a.empfaenger);
            return;
        }
        Telegramm t = a.t;
        if (a.name_nr >= 0) {
            if (nummern.size() <= size_t(a.name_nr))
                nummern.resize(size_t(a.name_nr) + 1, -1);
            int32_t& n = nummern[size_t(a.name_nr)];
            if (n < 0) {
                const auto cp1252 = utf8_to_cp1252(a.name);
                n = cp1252 ? name_nummer(cp1252->c_str()) : NAME_UNBEKANNT;
            }
            t.name = uint16_t(n);
        }
        uebersicht.empfangen(t);
    });
    if (!ganz)
        uebersicht.zuruecksetzen();
    uebersicht.pruefen(jetzt);
    return ganz;
}
