/*
 * Turns changes of the model into messages that are told once. aufnehmen() notes which places
 * changed and what was told of removed records, verbindung() tracks since when the link is gone,
 * and melden() compares the present state of the noted places with what was told before, then
 * empties the notes. konsole_melden() runs the last two and prints the result.
 */
#include "notify/wache.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

constexpr uint8_t bit(Anlass a) { return uint8_t(1u << int(a)); }
constexpr Anlass TEILNEHMERANLAESSE[] = {Anlass::UEBERFAELLIG, Anlass::PILOTTON, Anlass::LOW_BATT};

} // namespace

uint8_t Wache::zustand(const Teilnehmerstand& z)
{
    // Zero also makes melden() erase what was told of the record, so a state that returns later is
    // told anew.
    if (z.sammel || !z.gehoert())
        return 0;
    return uint8_t((z.ueberfaellig ? bit(Anlass::UEBERFAELLIG) : 0) | (z.pilotton ? bit(Anlass::PILOTTON) : 0) |
                   (z.low_batt ? bit(Anlass::LOW_BATT) : 0));
}

std::string Wache::schluessel(const std::string& name, uint32_t adresse)
{
    // The address goes last as raw bytes because melden() reads it back from the end of the key.
    std::string k = name;
    k += '\0';
    k.append(reinterpret_cast<const char*>(&adresse), sizeof adresse);
    return k;
}

void Wache::aufnehmen(const Aenderungen& a)
{
    for (const Abgang& g : a.entfernt) {
        const auto it = gemeldet_.find(schluessel(g.name, g.adresse));
        if (it == gemeldet_.end())
            continue;
        // Kept by address until the next melden(), so a record that comes back under a new name is
        // not told again. This happens before a.alle is checked, so a full change keeps it too.
        if (!g.sammel)
            gegangen_[g.adresse] |= it->second;
        gemeldet_.erase(it);
    }
    if (a.alle) {
        alle_ = true;
        return;
    }
    if (alle_)
        return;
    for (uint32_t i : a.teilnehmer) {
        if (i >= vorgemerkt_.size())
            vorgemerkt_.resize(i + 1);
        if (vorgemerkt_[i])
            continue;
        vorgemerkt_[i] = true;
        zu_sehen_.push_back(i);
    }
}

void Wache::verbindung(bool verbunden, Zeit_ms jetzt)
{
    if (verbunden) {
        weg_seit_ = 0;
        weg_gemeldet_ = false;
    } else if (weg_seit_ == 0) {
        // Only the first call without a link sets the start; later ones leave it, so the delay
        // keeps running.
        weg_seit_ = jetzt;
    }
}

std::vector<Benachrichtigung> Wache::melden(const Standort& s, Zeit_ms jetzt)
{
    std::vector<Benachrichtigung> out;
    if (weg_seit_ && !weg_gemeldet_ && jetzt - weg_seit_ >= EMPFAENGER_FRIST_MS) {
        weg_gemeldet_ = true;
        Benachrichtigung b;
        b.anlass = Anlass::EMPFAENGER_WEG;
        b.empfaenger = s.empfaenger()[0];
        b.weg_s = EMPFAENGER_FRIST_MS / 1000;
        out.push_back(std::move(b));
    }

    if (alle_) {
        zu_sehen_.clear();
        std::unordered_set<std::string> da;
        for (uint32_t i = 0; i < s.teilnehmerzahl(); ++i) {
            zu_sehen_.push_back(i);
            da.insert(schluessel(s.stand(i).name, s.stand(i).adresse));
        }
        // A record renamed in the directory is not told again under its new
        // name: what was told under a name no place has now stays told at its address.
        for (auto it = gemeldet_.begin(); it != gemeldet_.end();) {
            if (da.count(it->first)) {
                ++it;
                continue;
            }
            uint32_t adresse;
            std::memcpy(&adresse, it->first.data() + it->first.size() - sizeof adresse, sizeof adresse);
            gegangen_[adresse] |= it->second;
            it = gemeldet_.erase(it);
        }
    }
    // The model's order: the directory's, then the unknown senders as heard.
    std::sort(zu_sehen_.begin(), zu_sehen_.end());
    Benachrichtigung neu[3];
    for (uint32_t i : zu_sehen_) {
        // A noted place can lie past the end when the table has shrunk since it was noted.
        if (i >= s.teilnehmerzahl())
            continue;
        const Teilnehmerstand& z = s.stand(i);
        const uint8_t jetzt_ist = zustand(z);
        const std::string k = schluessel(z.name, z.adresse);
        auto it = gemeldet_.find(k);
        uint8_t war = it == gemeldet_.end() ? 0 : it->second;
        if (it == gemeldet_.end()) {
            const auto g = gegangen_.find(z.adresse);
            if (g != gegangen_.end())
                war = g->second;
        }
        // Only bits not told before count: 6 now (overdue 2, pilot tone 4) and 2 before leave 4,
        // so just the pilot tone is told.
        for (size_t n = 0; n < 3; ++n)
            if (jetzt_ist & ~war & bit(TEILNEHMERANLAESSE[n]))
                neu[n].teilnehmer.push_back(z.name + " (" + std::to_string(z.adresse) + ")");
        // The present bits replace the old ones instead of being added, so a state that cleared
        // can be told again.
        if (jetzt_ist)
            gemeldet_[k] = jetzt_ist;
        else if (it != gemeldet_.end())
            gemeldet_.erase(it);
    }
    for (size_t n = 0; n < 3; ++n) {
        if (neu[n].teilnehmer.empty())
            continue;
        neu[n].anlass = TEILNEHMERANLAESSE[n];
        out.push_back(std::move(neu[n]));
    }
    // After a full pass zu_sehen_ can hold places beyond the end of vorgemerkt_, so the marks are
    // reset as a whole.
    if (alle_)
        vorgemerkt_.assign(vorgemerkt_.size(), false);
    else
        for (uint32_t i : zu_sehen_)
            vorgemerkt_[i] = false;
    zu_sehen_.clear();
    gegangen_.clear();
    alle_ = false;
    return out;
}

void konsole_melden(Wache& w, const Standort& s, bool verbunden, Zeit_ms jetzt, std::FILE* aus)
{
    w.verbindung(verbunden, jetzt);
    for (const Benachrichtigung& b : w.melden(s, jetzt))
        std::fprintf(aus, "%s\n", konsolenzeile(b).c_str());
    std::fflush(aus);
}
