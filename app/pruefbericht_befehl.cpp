/*
 * Rebuilds a site's inspection from its store, with no window, and hands the result to the PDF
 * writer. The working folder's key picks the store file, the directory goes into the overview
 * before uebersicht_wiederherstellen() runs, and the last inspection with its hand verdicts is
 * joined to that state. Whatever makes a record impossible ends the command through melden(),
 * which prints the reason and passes the exit status on.
 */
#include "app/pruefbericht_befehl.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "app/standortsperre.h"
#include "archiv/archiv.h"
#include "common/programm.h"
#include "directory/directory_file.h"
#include "directory/teilnehmer.h"
#include "overview/uebersicht.h"
#include "overview/wiederherstellen.h"
#include "pruefbericht/pruefbericht.h"
#include "pruefung/pruefung.h"

namespace {

int melden(int status, const std::string& text)
{
    std::fprintf(stderr, ZEV_PROGRAMM ": %s\n", text.c_str());
    return status;
}

} // namespace

bool pruefbericht_moeglich()
{
    return true;
}

bool pruefbericht_speichern(const Pruefergebnis& e, const Pfad& ziel)
{
    return pruefbericht_schreiben(e, ziel);
}

int pruefbericht_befehl(const std::string& datei)
{
    const Pfad daten = daten_ordner();
    const Pfad standort = standort_ordner();
    // Without a data folder this is only a relative path; the test of `daten` below stops before
    // it is used.
    const Pfad speicher = daten / "archiv" / Archiv::dateiname(standort_kennung(standort));
    std::error_code fehler;
    // A store is never begun for a record: without one there is nothing to report.
    if (daten.empty() || !std::filesystem::is_regular_file(speicher, fehler))
        return melden(2, "keine Prüfung dieses Standorts gespeichert: kein Prüfbericht");

    Uebersicht uebersicht;
    if (eintraege_laden(KONFIG_DATEI)) {
        uebersicht.verzeichnis_uebernehmen(verzeichnis_eintraege());
        uebersicht.datei_gelesen(KONFIG_DATEI);
    }
    std::unique_ptr<Archiv> archiv = Archiv::oeffnen(speicher, standort.u8string(), "pruefbericht");
    if (!archiv)
        return melden(2, "der Speicher des Standorts ist nicht zu lesen: kein Prüfbericht");
    uebersicht_wiederherstellen(*archiv, uebersicht, std::time(nullptr));
    const Standort& s = uebersicht.standort();
    // Either one is enough: with 12 participants and 0 telegrams the record is still written.
    if (s.telegramme() == 0 && s.teilnehmerzahl() == 0)
        return melden(2, "die Prüfung dieses Standorts hat weder Teilnehmer noch Telegramme: kein Prüfbericht");

    // The inspection that runs, or else the last one, with its hand verdicts.
    const std::vector<Pruefungseintrag> pruefungen = archiv->pruefungen();
    // With no inspection stored, the id stays as LaufendePruefung sets it up, and the hand
    // verdicts are asked for under it.
    LaufendePruefung pruefung;
    if (!pruefungen.empty())
        pruefung = {pruefungen.back().id, pruefungen.back().daten, {}};
    pruefung.hand = archiv->handurteile(pruefung.id);
    // A site never inspected is named by its folder.
    if (pruefung.daten.objekt_name.empty())
        pruefung.daten.objekt_name = standort.filename().u8string();
    if (!pruefbericht_schreiben(pruefergebnis(s, pruefung.daten, pruefung.hand), std::filesystem::u8path(datei)))
        return melden(1, "Die Datei konnte nicht geschrieben werden.");
    return 0;
}
