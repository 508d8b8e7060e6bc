// Writes the exports of the fixture in tests/overview/heikle_namen.h into the
// working folder, through the functions the overview's window calls, so that
// each platform's files can be compared with the ones kept in the sources.
#include <cstdio>
#include <string>

#include "common/datei.h"
#include "common/textfile.h"
#include "overview/bericht_html.h"
#include "pruefung/pruefung.h"
#include "overview/uebersicht_csv.h"
#include "overview/uebersicht_xlsx.h"
#include "tests/overview/heikle_namen.h"

int main()
{
    Uebersicht u;
    heikle_uebersicht(u);
    const Exportangaben angaben{"ZEV DataLogger 1.3.1", {2026, 12, 16, 1, 2, 3}};
    const std::string csv = uebersicht_csv(u);
    const bool ok = uebersicht_xlsx_speichern(u, angaben, "teilnehmer.xlsx") &&
                    datei_ersetzen("teilnehmer.csv", [&csv](std::FILE* f) {
                        return std::fwrite(csv.data(), 1, csv.size(), f) == csv.size();
                    }) &&
                    text_schreiben("bericht.html", bericht_html(u, angaben, pruefergebnis(u.standort(), {}, {})));
    if (!ok)
        std::fputs("export_probe: writing failed\n", stderr);
    return ok ? 0 : 1;
}
