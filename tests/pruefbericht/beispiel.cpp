/*
 * Builds a sample inspection result in which a participant's values depend only on its index, so
 * the same n yields the same record on every run. Remainders of the index choose name, kind,
 * reception, signal and battery; the reasons follow from those, the verdict from the reasons, and
 * a hand verdict may then replace it. The counters and the list of work grow in the same loop, so
 * they match the lines. A sender outside the directory and the overall verdict come last.
 */
#include "beispiel.h"

Pruefergebnis beispiel_ergebnis(size_t n)
{
    Pruefergebnis e;
    Pruefdaten& d = e.daten;
    d.objekt_name = "Seniorenzentrum Lindenhöhe";
    d.objekt_adresse = "Mühlenstraße 12, 79098 Freiburg";
    d.auftraggeber = "Caritas Pflegedienste gGmbH, Frau Müller";
    d.pruefer_name = "Jürgen Weiß";
    d.pruefer_firma = "Elektro Größ & Söhne";
    d.pruefer_qualifikation = "Elektrofachkraft für Rufanlagen";
    d.art = "wiederkehrende Prüfung";
    d.grundlage = "Wartungsvertrag Nr. 4711 (Pauschale 120 € je Quartal), „Rufanlage“ nach Herstellerangabe";
    d.naechste = "2024-06-05";
    d.beginn_ms = 1709647200000;  // 2024-03-05 14:00 UTC
    d.ende_ms = d.beginn_ms + 3 * 3600 * 1000;
    e.dateien = {"konfig.vlk", "lindenhof.pag"};
    e.empfaenger = {"Technik-Laptop", "Flur-Box Süd"};
    e.signal_schwelle = 80;
    e.erstes_ms = d.beginn_ms + 60000;
    e.letztes_ms = d.ende_ms - 60000;
    for (size_t i = 0; i < n; ++i) {
        Pruefzeile z;
        // The number keeps the names distinct, which the order check in the record's test needs: 1
        // gives "Zimmer 102 Bad", 3 gives "Zimmer Ö104 Bett".
        z.name = i == 2   ? "Kiosk „Café“ 5 €"
                 : i % 7 == 3 ? "Zimmer Ö" + std::to_string(101 + i) + " Bett"
                              : "Zimmer " + std::to_string(101 + i) + (i % 5 == 1 ? " Bad" : " Bett");
        z.adresse = static_cast<uint32_t>(100000 + 17 * i);
        z.art = i % 20 == 0 ? Teilnehmerart::REPEATER : Teilnehmerart::TASTER;
        z.gehoert = i % 11 != 4;
        z.telegramme = z.gehoert ? 3 + i % 4 : 0;
        z.pruefruf_ms = z.gehoert ? e.erstes_ms + static_cast<int64_t>(i) * 9000 : 0;
        z.pruefrufe = z.gehoert ? 1 : 0;
        z.zuletzt_ms = z.pruefruf_ms;
        z.bester_empfaenger = z.gehoert ? e.empfaenger[i % 2] : "";
        // Runs from 60 to 249 against a threshold of 80: index 0 gives 60 and 21 gives 77, both
        // weak. The -1 of an unheard participant is kept out of the weak check below.
        z.signal = z.gehoert ? static_cast<int>(60 + (i * 37) % 190) : -1;
        // The first match wins: 59 has the remainder for a changed battery but was not heard, and
        // 110 fits both battery remainders and becomes LOW.
        z.batterie = !z.gehoert ? Batterie::UNBEKANNT
                     : i % 13 == 6 ? Batterie::LOW
                     : i % 17 == 8 ? Batterie::GEWECHSELT
                                    : Batterie::OK;
        if (z.batterie == Batterie::GEWECHSELT)
            z.batteriewechsel_ms = z.pruefruf_ms - 60000;
        if (!z.gehoert)
            z.gruende.push_back(Mangelgrund::NICHT_GEHOERT);
        if (z.signal >= 0 && z.signal < e.signal_schwelle)
            z.gruende.push_back(Mangelgrund::SCHWACHES_SIGNAL);
        if (z.batterie == Batterie::LOW)
            z.gruende.push_back(Mangelgrund::LOW_BATT);
        z.urteil = z.gruende.empty() ? Urteil::BESTANDEN : Urteil::MANGEL;
        // Hand verdicts come after the reasons and leave them in place. Index 104 fits both
        // branches and stays untested.
        if (i % 19 == 9) {
            z.urteil = Urteil::NICHT_GEPRUEFT;
            z.von_hand = true;
            z.bemerkung = "Raum nicht zugänglich";
        } else if (i % 23 == 12) {
            z.urteil = Urteil::BESTANDEN;
            z.von_hand = true;
            z.bemerkung = "Taster defekt, ersetzt";
            e.arbeiten.push_back({Arbeit::BEMERKUNG, z.zuletzt_ms, z.name, z.adresse, z.bemerkung});
        }
        if (z.batterie == Batterie::GEWECHSELT)
            e.arbeiten.push_back({Arbeit::BATTERIEWECHSEL, z.batteriewechsel_ms, z.name, z.adresse, "Batteriewechsel"});
        (z.urteil == Urteil::BESTANDEN ? e.bestanden : z.urteil == Urteil::MANGEL ? e.maengel : e.nicht_geprueft)++;
        e.teilnehmer.push_back(std::move(z));
    }
    Pruefzeile u;
    u.name = "unbekannt 318999";
    u.adresse = 318999;
    u.gehoert = true;
    u.telegramme = 2;
    u.zuletzt_ms = e.letztes_ms;
    u.bester_empfaenger = e.empfaenger[0];
    u.signal = 140;
    e.unbekannte.push_back(u);
    // Index 0 is weak, so a sample with participants has at least one defect; n = 0 gives
    // BESTANDEN.
    e.gesamt = e.maengel ? Gesamturteil::BESTANDEN_MIT_MAENGELN : Gesamturteil::BESTANDEN;
    return e;
}
