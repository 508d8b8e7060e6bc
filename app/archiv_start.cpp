/*
 * Opens the site's store, rebuilds the overview from it and then shares it with the journal. A
 * missing journal, data folder or store ends this early with null, and the program goes on without
 * a store.
 */
#include "app/archiv_start.h"

#include <ctime>

#include "app/standortsperre.h"
#include "archiv/archiv.h"
#include "calllog/journal.h"
#include "common/datei.h"
#include "overview/wiederherstellen.h"

std::shared_ptr<Archiv> archiv_starten(Journal* journal, Uebersicht* uebersicht)
{
    const Pfad daten = daten_ordner();
    if (!journal || daten.empty())
        return nullptr;
    // Named by the site and holding its folder: two sites never share one.
    const Pfad standort = standort_ordner();
    std::shared_ptr<Archiv> archiv =
        Archiv::oeffnen(daten / "archiv" / Archiv::dateiname(standort_kennung(standort)), standort.u8string(),
                        journal->lauf());
    if (!archiv)
        return nullptr;
    // Rebuilt before the journal gets the store, so that its writer adds nothing while the
    // overview is being read back.
    if (uebersicht)
        uebersicht_wiederherstellen(*archiv, *uebersicht, std::time(nullptr));
    journal->ablage_setzen(archiv);
    return archiv;
}
