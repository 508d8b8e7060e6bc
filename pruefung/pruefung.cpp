/*
 * Turns the site model's state into the inspection's result and converts the dates that go with
 * it. For each participant pruefergebnis() has zeile_von() build a line, whose verdict and reasons
 * come from urteil_von(); a hand verdict then replaces the verdict but leaves the reasons. The
 * finished lines are split into directory participants and unknown senders, and only the former
 * are counted towards the overall verdict. The date functions share lesen() for checking and
 * datum() for writing, so both directions accept the same range of dates.
 */
#include "pruefung/pruefung.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

#include "common/ortszeit.h"
#include "standort/worte.h"

Teilnehmerart teilnehmerart(const Teilnehmerstand& z)
{
    // The kinds are bits gathered over many telegrams, so several may be set: with both
    // ART_REPEATER and ART_ZENTRALE the answer is ZENTRALE. The order of these tests is the
    // ranking.
    if (z.arten & ART_ZENTRALE)
        return Teilnehmerart::ZENTRALE;
    if (z.arten & ART_REPEATER)
        return Teilnehmerart::REPEATER;
    if (z.arten & ART_PAGER)
        return Teilnehmerart::PAGER;
    if (z.arten & ART_TASTER)
        return Teilnehmerart::TASTER;
    return Teilnehmerart::UNBEKANNT;
}

Urteil urteil_von(const Teilnehmerstand& z, bool geprueft, std::vector<Mangelgrund>& gruende)
{
    gruende.clear();
    // Silence is a defect only if something else was heard; with no telegram at all nothing was
    // tested, and the reasons stay empty.
    if (!z.gehoert()) {
        if (!geprueft)
            return Urteil::NICHT_GEPRUEFT;
        gruende.push_back(Mangelgrund::NICHT_GEHOERT);
        return Urteil::MANGEL;
    }
    // A button's function is its call: its alive messages only say it is there.
    if (teilnehmerart(z) == Teilnehmerart::TASTER && !z.rufe.anzahl)
        gruende.push_back(Mangelgrund::KEIN_PRUEFRUF);
    // The overview's states are defects, in the reasons' order.
    for (Zustand zustand : zustaende(z))
        gruende.push_back(zustand == Zustand::LOW_BATT   ? Mangelgrund::LOW_BATT
                          : zustand == Zustand::PILOTTON ? Mangelgrund::PILOTTON
                          : zustand == Zustand::SCHWACH  ? Mangelgrund::SCHWACHES_SIGNAL
                                                         : Mangelgrund::UEBERFAELLIG);
    // The enum's values give the order of the texts: KEIN_PRUEFRUF, PILOTTON, SCHWACHES_SIGNAL (1,
    // 4, 2) becomes 1, 2, 4.
    std::sort(gruende.begin(), gruende.end());
    return gruende.empty() ? Urteil::BESTANDEN : Urteil::MANGEL;
}

namespace {

Pruefzeile zeile_von(const Standort& s, const Teilnehmerstand& z, bool geprueft)
{
    Pruefzeile p;
    p.name = z.name;
    p.adresse = z.adresse;
    p.sammel = z.sammel;
    p.art = teilnehmerart(z);
    p.urteil = urteil_von(z, geprueft, p.gruende);
    p.gehoert = z.gehoert();
    p.telegramme = z.telegramme;
    p.pruefruf_ms = z.rufe.zuletzt_ms;
    p.pruefrufe = z.rufe.anzahl;
    p.zuletzt_ms = z.zuletzt_ms;
    // For a participant no receiver heard, bester() gives SIZE_MAX, which fails this test: the
    // name stays empty and the signal -1.
    if (const size_t r = z.bester(); r < s.empfaenger().size()) {
        p.bester_empfaenger = s.empfaenger()[r];
        p.signal = z.signal_bei(r);
    }
    p.batteriewechsel_ms = z.batteriewechsel.zuletzt_ms;
    // The order matters: a battery low again after a change is LOW, not GEWECHSELT.
    p.batterie = !z.gehoert() ? Batterie::UNBEKANNT
                 : z.low_batt ? Batterie::LOW
                 : z.batteriewechsel.anzahl ? Batterie::GEWECHSELT
                                            : Batterie::OK;
    return p;
}

// A defect that leaves the system not working where it should: no one heard, no call came, the radio path failed.
bool schwer(const Pruefzeile& p)
{
    // A participant passed by hand stops here, although its reasons may still list a missing call.
    if (p.urteil != Urteil::MANGEL)
        return false;
    // A defect set by hand weighs heavily whatever the telegrams showed; its reasons may even be
    // empty.
    if (p.von_hand)
        return true;
    for (Mangelgrund g : p.gruende)
        if (g == Mangelgrund::NICHT_GEHOERT || g == Mangelgrund::KEIN_PRUEFRUF || g == Mangelgrund::PILOTTON)
            return true;
    // What is left is a weak signal, a low battery or an overdue alive message: a defect, but not
    // one that fails the whole system.
    return false;
}

} // namespace

Pruefergebnis pruefergebnis(const Standort& s, const Pruefdaten& daten, const std::vector<Handurteil>& hand)
{
    Pruefergebnis e;
    e.daten = daten;
    e.dateien = s.dateien();
    e.empfaenger = s.empfaenger();
    e.signal_schwelle = s.signal_schwelle();
    e.erstes_ms = s.erstes_ms();
    e.letztes_ms = s.letztes_ms();
    const bool geprueft = s.telegramme() > 0;

    // The newest hand verdict of each participant.
    std::map<std::pair<std::string, uint32_t>, const Handurteil*> von_hand;
    for (const Handurteil& h : hand) {
        // A new key starts as nullptr, so the first verdict is taken as it is. The map points into
        // `hand`, which must stay unchanged until the lines are built.
        const Handurteil*& alt = von_hand[{h.name, h.adresse}];
        // With equal times the later entry in the list wins, the same rule as in
        // LaufendePruefung::handurteil().
        if (!alt || h.zeit_ms >= alt->zeit_ms)
            alt = &h;
    }

    std::vector<const Teilnehmerstand*> reihe;
    for (size_t i = 0; i < s.teilnehmerzahl(); ++i)
        reihe.push_back(&s.stand(i));
    // The order they got their places in: the directory's, then the unknown senders as heard.
    std::stable_sort(reihe.begin(), reihe.end(),
                     [](const Teilnehmerstand* a, const Teilnehmerstand* b) { return a->nr < b->nr; });
    for (const Teilnehmerstand* z : reihe) {
        Pruefzeile p = zeile_von(s, *z, geprueft);
        // The shared row stands for many senders, so no single hand verdict can apply to it.
        if (const auto h = von_hand.find({z->name, z->adresse}); h != von_hand.end() && !z->sammel) {
            p.urteil = h->second->urteil;
            p.von_hand = true;
            p.bemerkung = h->second->bemerkung;
            if (!p.bemerkung.empty())
                e.arbeiten.push_back({Arbeit::BEMERKUNG, h->second->zeit_ms, p.name, p.adresse, p.bemerkung});
        }
        // One entry per participant, dated with its newest change, however many there were. It
        // must come before the line is moved away below, as it copies the name from it.
        if (z->batteriewechsel.anzahl)
            e.arbeiten.push_back({Arbeit::BATTERIEWECHSEL, z->batteriewechsel.zuletzt_ms, p.name, p.adresse,
                                  "Batteriewechsel"});
        (z->verzeichnis ? e.teilnehmer : e.unbekannte).push_back(std::move(p));
    }
    // Stable, so entries of the same time keep the participants' order.
    std::stable_sort(e.arbeiten.begin(), e.arbeiten.end(),
                     [](const Arbeit& a, const Arbeit& b) { return a.zeit_ms < b.zeit_ms; });

    bool schwerer = false;
    for (const Pruefzeile& p : e.teilnehmer) {
        ++(p.urteil == Urteil::BESTANDEN ? e.bestanden : p.urteil == Urteil::MANGEL ? e.maengel : e.nicht_geprueft);
        schwerer = schwerer || schwer(p);
    }
    // A directory without a single pass fails, an empty one included. Eight passed and two with
    // weak signals give BESTANDEN_MIT_MAENGELN; one of those two unheard instead gives
    // NICHT_BESTANDEN.
    e.gesamt = schwerer || !e.bestanden ? Gesamturteil::NICHT_BESTANDEN
               : e.maengel || e.nicht_geprueft ? Gesamturteil::BESTANDEN_MIT_MAENGELN
                                               : Gesamturteil::BESTANDEN;
    return e;
}

const Handurteil* LaufendePruefung::handurteil(const std::string& name, uint32_t adresse) const
{
    // The result points into `hand` and is invalid once that list grows or is replaced.
    const Handurteil* gilt = nullptr;
    for (const Handurteil& h : hand)
        if (h.name == name && h.adresse == adresse && (!gilt || h.zeit_ms >= gilt->zeit_ms))
            gilt = &h;
    return gilt;
}

namespace {

bool schaltjahr(int j)
{
    // 2028 and 2000 are leap years, 1900 is not.
    return (j % 4 == 0 && j % 100 != 0) || j % 400 == 0;
}

int monatstage(int j, int m)
{
    // The month must be 1 to 12, as it indexes the table; callers check or wrap it first.
    static const int tage[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && schaltjahr(j) ? 29 : tage[m - 1];
}

std::string datum(int j, int m, int t, bool deutsch)
{
    char text[40];  // room for any int, as the compiler sees it
    if (deutsch)
        std::snprintf(text, sizeof text, "%02d.%02d.%04d", t, m, j);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", j, m, t);
    return text;
}

bool lesen(const std::string& text, const char* form, int& j, int& m, int& t, bool deutsch)
{
    char rest = 0;
    const int n = deutsch ? std::sscanf(text.c_str(), form, &t, &m, &j, &rest)
                          : std::sscanf(text.c_str(), form, &j, &m, &t, &rest);
    // The form's final %c catches trailing text: "2027-04-03x" yields 4 fields and "2027-04" only
    // 2, so both fail. The count is tested first because missing fields leave the numbers unset,
    // and the month before the day because monatstage() indexes by it.
    return n == 3 && j >= 1900 && j <= 9999 && m >= 1 && m <= 12 && t >= 1 && t <= monatstage(j, m);
}

} // namespace

std::string termin_in_drei_monaten(int64_t ms)
{
    const std::tm heute = ortszeit(time_t(sekunde_von(ms)));
    // tm_mon counts from 0. 30 November 2026 gives month 14, wrapped to 2 of 2027, and the day is
    // cut from 30 to 28.
    int j = heute.tm_year + 1900, m = heute.tm_mon + 1 + 3;
    if (m > 12) {
        m -= 12;
        ++j;
    }
    return datum(j, m, std::min(heute.tm_mday, monatstage(j, m)), false);
}

std::string tag_deutsch(int64_t ms)
{
    if (!ms)
        return std::string();
    const std::tm t = ortszeit(time_t(sekunde_von(ms)));
    return datum(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, true);
}

std::string datum_deutsch(const std::string& iso)
{
    int j, m, t;
    return lesen(iso, "%d-%d-%d%c", j, m, t, false) ? datum(j, m, t, true) : std::string();
}

std::string datum_iso(const std::string& deutsch)
{
    int j, m, t;
    // Leading zeros may be missing on input: "3.4.2027" becomes "2027-04-03".
    return lesen(deutsch, "%d.%d.%d%c", j, m, t, true) ? datum(j, m, t, false) : std::string();
}
