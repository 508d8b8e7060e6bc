/*
 * Turns the site model's participants into rows and passes changes to the publisher in batches.
 * notieren collects places and removed addresses, or just a flag when everything changed;
 * weitergeben later reads the model's state at that moment, so several changes in between give one
 * row. Places index the model, so the same Standort must be behind both calls.
 */
#include "broker/teilnehmerzeilen.h"

#include <unordered_set>

#include "standort/worte.h"

TeilnehmerWerte teilnehmer_werte(const Teilnehmerstand& z)
{
    TeilnehmerWerte w;
    w.name = z.name;
    w.adresse = z.adresse;
    w.verzeichnis = z.verzeichnis;
    w.gehoert = z.gehoert();
    w.erstes_ms = z.erstes_ms;
    w.lebendmeldung_ms = z.lebend_ms;
    w.periode_s = z.periode_s();
    w.low_batt = z.low_batt;
    w.pilotton_ausfall = z.pilotton;
    w.ueberfaellig = z.ueberfaellig;
    w.schwach = z.schwach;
    w.low_batt_anzahl = z.low_batt_hinweis.anzahl;
    w.pilotton_anzahl = z.pilotton_hinweis.anzahl;
    w.zustand_text = zustand_text(z);
    w.standort_zuletzt_ms = z.zuletzt_ms;
    // SIZE_MAX means no best receiver; the field then keeps its default.
    if (const size_t b = z.bester(); b != SIZE_MAX)
        w.signal_bestes = z.signal_bei(b);
    // If our own receiver heard nothing, its fields keep their defaults, even where the site's
    // times above are set.
    if (!z.empfang.empty() && z.empfang[0].telegramme) {
        const Empfangswerte& e = z.empfang[0];
        w.telegramme = e.telegramme;
        w.zuletzt_ms = e.zuletzt_ms;
        w.signal = e.signal;
        w.signal_min = e.signal_min;
        w.signal_max = e.signal_max;
    }
    return w;
}

std::vector<TeilnehmerWerte> alle_teilnehmer_werte(const Standort& s)
{
    std::vector<TeilnehmerWerte> alle;
    alle.reserve(s.teilnehmerzahl());
    std::unordered_set<uint32_t> adressen;
    for (size_t i = 0; i < s.teilnehmerzahl(); ++i) {
        const Teilnehmerstand& z = s.stand(i);
        // Collective entries are skipped before the insert, so they don't use up an address that a
        // later participant has.
        if (!z.sammel && adressen.insert(z.adresse).second)
            alle.push_back(teilnehmer_werte(z));
    }
    return alle;
}

void Teilnehmerabgleich::notieren(const Aenderungen& a)
{
    // A full pass is already due and will read everything, so single changes add nothing.
    if (alle_)
        return;
    if (a.alle) {
        // Places moved: what was noted of them means nothing now.
        alle_ = true;
        plaetze_.clear();
        notiert_.clear();
        entfernt_.clear();
        return;
    }
    for (const Abgang& g : a.entfernt)
        if (!g.sammel)
            entfernt_.push_back(g.adresse);
    for (const uint32_t i : a.teilnehmer) {
        // One mark per place keeps the list free of duplicates: changes at 3, 5 and 3 leave places
        // 3 and 5, with six marks.
        if (i >= notiert_.size())
            notiert_.resize(i + 1);
        if (!notiert_[i]) {
            notiert_[i] = true;
            plaetze_.push_back(i);
        }
    }
}

void Teilnehmerabgleich::weitergeben(const Standort& s, Veroeffentlicher& v)
{
    if (alle_) {
        alle(s, v);
        return;
    }
    // Removals first: a participant that came since at that address keeps its row.
    for (const uint32_t adresse : entfernt_)
        v.teilnehmer_entfernen(adresse);
    for (const uint32_t i : plaetze_) {
        // Only the marks that were set are cleared, so the cost follows the changes, not the
        // number of participants.
        notiert_[i] = false;
        const Teilnehmerstand& z = s.stand(i);
        if (!z.sammel)
            v.teilnehmer(teilnehmer_werte(z));
    }
    plaetze_.clear();
    entfernt_.clear();
}

void Teilnehmerabgleich::alle(const Standort& s, Veroeffentlicher& v)
{
    // The publisher removes rows missing from this list, so the removals noted can be dropped
    // below without being sent.
    v.teilnehmer_alle(alle_teilnehmer_werte(s));
    alle_ = false;
    plaetze_.clear();
    notiert_.clear();
    entfernt_.clear();
}
