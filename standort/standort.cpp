/*
 * Keeps one row per participant, fed by telegrams from our own receiver (index 0) and followed
 * ones. A changing method opens with beginnen(), alters rows, notes them with geaendert() or
 * alle_geaendert() and ends in melden(), which informs the observers. index_ finds a row by name
 * and address, adressen_ by address alone for unnamed telegrams; both hold positions in rows_, so
 * removing rows means rebuilding them. aufnehmen() updates a row from a telegram, while pruefen()
 * must be called with the time to find overdue ones.
 */
#include "standort/standort.h"

#include <algorithm>
#include <unordered_set>

#include "common/cp1252.h"
#include "directory/teilnehmer.h"

namespace {

// The central unit answers an alive message within this many seconds.
constexpr int64_t ANTWORT_S = 2;
// Two alive messages closer than this are one heard twice, no period.
constexpr int64_t GAP_MIN_S = 2;

// The period an "ACK Lebendmeldung" grants, in seconds; 0 none.
int64_t gewaehrte_periode(uint8_t status)
{
    switch (status) {
    case 2: return 10 * 60;
    case 4: return 20 * 60;
    case 8: return 30 * 60;
    case 12: return 40 * 60;
    // An ACK with another code grants nothing, and aufnehmen() then leaves the open alive message
    // waiting for its answer.
    default: return 0;
    }
}

bool gleich(const Empfangswerte& a, const Empfangswerte& b)
{
    return a.telegramme == b.telegramme && a.zuletzt_ms == b.zuletzt_ms && a.signal == b.signal &&
           a.signal_min == b.signal_min && a.signal_max == b.signal_max;
}

bool gleich(const Ereignis& a, const Ereignis& b)
{
    return a.anzahl == b.anzahl && a.zuletzt_ms == b.zuletzt_ms;
}

} // namespace

// The table's order is kept, because verzeichnis_setzen() lets the first record of an address take
// its unnamed telegrams.
std::vector<Verzeichniseintrag> verzeichnis_eintraege()
{
    std::vector<Verzeichniseintrag> eintraege;
    eintraege.reserve(tn);
    for (uint32_t i = 0; i < tn; ++i) {
        const Teilnehmer& t = teilnehmer[i];
        eintraege.push_back({cp1252_to_utf8(t.name), adresse_wert(t.adr0, t.adr1, t.adr2, t.adr3)});
    }
    return eintraege;
}

size_t Teilnehmerstand::bester() const
{
    // By each receiver's latest signal: where a participant is heard best now,
    // after it moved or a receiver was moved.
    size_t r = SIZE_MAX;
    // With equal signals the lower index stays: 80, 120, 120 gives 1. If no receiver heard the
    // participant, the result is SIZE_MAX.
    for (size_t k = 0; k < empfang.size(); ++k)
        if (empfang[k].telegramme && (r == SIZE_MAX || empfang[k].signal > empfang[r].signal))
            r = k;
    return r;
}

uint8_t art_von_rufart(uint8_t modus)
{
    // The result is a bit that aufnehmen() adds to the row's kinds; 0 for other call types leaves
    // them as they were.
    switch (modus) {
    case 1:
    case TASTER_LEBENDMELDUNG: return ART_TASTER;
    case 6:
    case 97:
    case 240:
    case 244: return ART_REPEATER;
    case 4:
    case 65:
    case ACK_LEBENDMELDUNG:
    case 176: return ART_ZENTRALE;
    case 250: return ART_PAGER;
    default: return 0;
    }
}

// A new field must be added here too, or two differing rows count as equal. The arrival numbers
// are compared as well, so the same telegrams taken in another order can make a difference.
bool Teilnehmerstand::operator==(const Teilnehmerstand& b) const
{
    const Teilnehmerstand& a = *this;
    // Receivers that never heard it count as missing.
    const size_t n = std::max(a.empfang.size(), b.empfang.size());
    for (size_t r = 0; r < n; ++r) {
        const Empfangswerte leer;
        if (!gleich(r < a.empfang.size() ? a.empfang[r] : leer, r < b.empfang.size() ? b.empfang[r] : leer))
            return false;
    }
    return a.name == b.name && a.adresse == b.adresse && a.verzeichnis == b.verzeichnis && a.sammel == b.sammel &&
           a.nr == b.nr && a.telegramme == b.telegramme && a.erstes_ms == b.erstes_ms &&
           a.zuletzt_ms == b.zuletzt_ms && a.lebend_ms == b.lebend_ms && a.zuletzt_nr == b.zuletzt_nr &&
           a.lebend_nr == b.lebend_nr && a.signal == b.signal && a.signal_min == b.signal_min &&
           a.signal_max == b.signal_max && a.modus == b.modus && a.status == b.status && a.low_batt == b.low_batt &&
           a.pilotton == b.pilotton && gleich(a.low_batt_hinweis, b.low_batt_hinweis) &&
           gleich(a.pilotton_hinweis, b.pilotton_hinweis) && gleich(a.batteriewechsel, b.batteriewechsel) &&
           gleich(a.ueberfaellig_hinweis, b.ueberfaellig_hinweis) && gleich(a.rufe, b.rufe) && a.arten == b.arten && a.eigene_lebend_ms == b.eigene_lebend_ms &&
           a.periode_gewaehrt_s == b.periode_gewaehrt_s && a.periode_gelernt_s == b.periode_gelernt_s &&
           a.ueberfaellig == b.ueberfaellig && a.schwach == b.schwach && a.eigen_low_ == b.eigen_low_ &&
           a.eigen_pilot_ == b.eigen_pilot_ && a.fremd_low_ == b.fremd_low_ && a.fremd_pilot_ == b.fremd_pilot_ &&
           a.eigen_ms_ == b.eigen_ms_ && a.fremd_ms_ == b.fremd_ms_ && a.low_seit_wechsel_ == b.low_seit_wechsel_;
}

std::string Standort::schluessel(const std::string& name, uint32_t adresse)
{
    // A name holds no zero byte, so the address after one cannot blur into it.
    std::string k;
    // The name, one zero byte and four address bytes: "Bad" makes a key of 8 bytes.
    k.reserve(name.size() + 1 + sizeof adresse);
    k = name;
    k += '\0';
    // The address goes in as it lies in memory, so the key's bytes depend on the machine and suit
    // only lookups within the program.
    k.append(reinterpret_cast<const char*>(&adresse), sizeof adresse);
    return k;
}

Aenderungen& Standort::beginnen()
{
    // The same object serves each call: what an earlier call returned by reference is overwritten
    // here, and a caller who needs it longer must copy it.
    aenderungen_.teilnehmer.clear();
    aenderungen_.alle = false;
    aenderungen_.entfernt.clear();
    return aenderungen_;
}

const Aenderungen& Standort::melden()
{
    // Observers get a full list of positions in either case. It is filled only now, so rows added
    // after alle_geaendert() are in it.
    if (aenderungen_.alle) {
        aenderungen_.teilnehmer.resize(rows_.size());
        for (size_t i = 0; i < rows_.size(); ++i)
            aenderungen_.teilnehmer[i] = uint32_t(i);
    }
    // An observer must not call a changing method from here: beginnen() would empty the list that
    // the next observer is about to read.
    if (!aenderungen_.leer())
        for (const auto& b : beobachter_.liste)
            b(aenderungen_);
    return aenderungen_;
}

void Standort::beobachten(std::function<void(const Aenderungen&)> beobachter)
{
    beobachter_.liste.push_back(std::move(beobachter));
}

void Standort::geaendert(size_t i)
{
    // A call changes few participants: a look at the list is enough to keep each once.
    if (aenderungen_.alle)
        return;
    std::vector<uint32_t>& t = aenderungen_.teilnehmer;
    if (std::find(t.begin(), t.end(), uint32_t(i)) == t.end())
        t.push_back(uint32_t(i));
}

void Standort::alle_geaendert()
{
    // From here until the next beginnen() geaendert() adds nothing; melden() makes the list.
    aenderungen_.alle = true;
    aenderungen_.teilnehmer.clear();
}

size_t Standort::neue_zeile(Teilnehmerstand z)
{
    // The number keeps rising, even over zuruecksetzen(), and stays with the row when its position
    // changes, so sorting by it gives the order of arrival.
    z.nr = ++naechste_nr_;
    // This may move all rows in memory: references into rows_ taken earlier are invalid
    // afterwards. The key is the caller's to enter.
    rows_.push_back(std::move(z));
    geaendert(rows_.size() - 1);
    return rows_.size() - 1;
}

const Aenderungen& Standort::verzeichnis_uebernehmen(const std::vector<Verzeichniseintrag>& eintraege)
{
    // Only adds: rows whose record is missing from `eintraege` stay, unlike in
    // verzeichnis_setzen().
    beginnen();
    verzeichnis_aufnehmen(eintraege);
    return melden();
}

void Standort::verzeichnis_aufnehmen(const std::vector<Verzeichniseintrag>& eintraege)
{
    for (const Verzeichniseintrag& e : eintraege) {
        // The key gets the position the new row is about to take, since neue_zeile() appends. A
        // second record with the same name and address finds the first one's row and changes
        // nothing.
        const auto [it, neu] = index_.try_emplace(schluessel(e.name, e.adresse), rows_.size());
        if (neu) {
            Teilnehmerstand z;
            z.name = e.name;
            z.adresse = e.adresse;
            z.verzeichnis = true;
            // try_emplace keeps an existing entry, so the first row entered for an address goes on
            // taking its unnamed telegrams.
            adressen_.try_emplace(e.adresse, neue_zeile(std::move(z)));
        } else if (!rows_[it->second].verzeichnis) {
            // An unknown sender that a record now names: it keeps its counts.
            rows_[it->second].verzeichnis = true;
            // This frees a place under UNBEKANNTE_MAX for another unknown sender.
            --unbekannte_;
            adressen_.try_emplace(e.adresse, it->second);
            geaendert(it->second);
        }
    }
}

const Aenderungen& Standort::verzeichnis_setzen(const std::vector<Verzeichniseintrag>& eintraege,
                                                const std::vector<Umbenennung>& umbenannt)
{
    // Replaces the directory in three stages: renamed rows get their new key, rows without record
    // or telegrams go, and new records are added. Rows that stay keep their counts.
    Aenderungen& a = beginnen();
    std::unordered_set<std::string> bleibt;
    for (const Verzeichniseintrag& e : eintraege)
        bleibt.insert(schluessel(e.name, e.adresse));
    for (const Umbenennung& u : umbenannt) {
        const auto alt = index_.find(schluessel(u.alt, u.adresse));
        // A rename is skipped if the old row is unknown, if the old name still has a record of its
        // own, or if the new name already has a row; otherwise two participants would merge or one
        // would lose its history.
        if (alt == index_.end() || bleibt.count(alt->first) || index_.count(schluessel(u.neu, u.adresse)))
            continue;
        // The position is read before erase() makes the iterator invalid.
        const size_t i = alt->second;
        index_.erase(alt);
        rows_[i].name = u.neu;
        index_.emplace(schluessel(u.neu, u.adresse), i);
    }

    // Participants of removed records never heard go; the indices are built anew.
    std::vector<Teilnehmerstand> neu;
    // Maps old positions to new ones, SIZE_MAX for a removed row. If row 1 of three goes, it holds
    // 0, SIZE_MAX, 1.
    std::vector<size_t> platz(rows_.size(), SIZE_MAX);
    for (size_t i = 0; i < rows_.size(); ++i) {
        Teilnehmerstand& z = rows_[i];
        if (!z.sammel)
            z.verzeichnis = bleibt.count(schluessel(z.name, z.adresse)) > 0;
        // A participant without a record that was heard stays as an unknown sender. One without
        // telegrams can only have come from the directory, hence the fixed true below.
        if (!z.verzeichnis && !z.sammel && !z.telegramme) {
            a.entfernt.push_back({z.name, z.adresse, true, false});
            continue;
        }
        platz[i] = neu.size();
        neu.push_back(std::move(z));
    }
    rows_ = std::move(neu);
    // Both remembered rows survive the loop above, the shared one by its flag and the one with the
    // open alive message because it has telegrams, so the map holds a real position for them.
    sammel_ = sammel_ == SIZE_MAX ? SIZE_MAX : platz[sammel_];
    lebend_offen_ = lebend_offen_ == SIZE_MAX ? SIZE_MAX : platz[lebend_offen_];
    index_.clear();
    adressen_.clear();
    // Counted anew, as participants that lost their record now belong to the unknown. The sum may
    // pass UNBEKANNTE_MAX; further new senders then go to the shared row.
    unbekannte_ = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].sammel)
            continue;
        index_.emplace(schluessel(rows_[i].name, rows_[i].adresse), i);
        unbekannte_ += !rows_[i].verzeichnis;
    }
    alle_geaendert();
    // Lets the next pruefen() look at the rows whatever the old deadline was.
    naechste_frist2_ = INT64_MIN;
    // New records get their places; the first record of each address, in table order, takes the unnamed telegrams.
    verzeichnis_aufnehmen(eintraege);
    // verzeichnis_aufnehmen() entered only rows that are new to the directory. If address 7 has a
    // kept "A" first and a new "B" second, it would have chosen B; this pass gives A. at() finds
    // each key, as each record has a row by now.
    adressen_.clear();
    for (const Verzeichniseintrag& e : eintraege)
        adressen_.try_emplace(e.adresse, index_.at(schluessel(e.name, e.adresse)));
    return melden();
}

size_t Standort::finden(const std::string& name, uint32_t adresse) const
{
    // Exact match only: an unnamed telegram's row has to be looked up with platz_von().
    const auto it = index_.find(schluessel(name, adresse));
    return it == index_.end() ? KEINER : it->second;
}

size_t Standort::platz_von(const Telegramm& t) const
{
    // The place aufnehmen() chose for it.
    if (const auto it = index_.find(schluessel(name_text(t.name), t.adresse)); it != index_.end())
        return it->second;
    if (const auto a = adressen_.find(t.adresse); t.name == NAME_UNBEKANNT && a != adressen_.end())
        return a->second;
    return sammel_ == SIZE_MAX ? KEINER : sammel_;
}

const Aenderungen& Standort::empfaenger_benennen(const std::string& name)
{
    beginnen();
    if (name != empfaenger_[0]) {
        empfaenger_[0] = name;
        // No row changed, but each may show the receiver's name, so all are reported.
        alle_geaendert();
    }
    return melden();
}

const Aenderungen& Standort::set_signal_schwelle(int schwelle)
{
    beginnen();
    // Clamped before the comparison: setting 300 while 255 is in force changes and reports
    // nothing.
    schwelle = std::clamp(schwelle, 0, 255);
    if (schwelle != schwelle_) {
        schwelle_ = schwelle;
        for (Teilnehmerstand& z : rows_)
            z.schwach = ist_schwach(z);
        alle_geaendert();
    }
    return melden();
}

const Aenderungen& Standort::empfangen(const Telegramm& t)
{
    beginnen();
    aufnehmen(t, name_text(t.name), t.name == NAME_UNBEKANNT, 0);
    return melden();
}

const Aenderungen& Standort::empfangen(const Telegramm& t, const std::string& name, const std::string& empfaenger)
{
    beginnen();
    // The search skips our own receiver, so a followed one of the same name gets an index of its
    // own. With two names known, a new one gives 2, just where push_back() puts it.
    size_t r = size_t(std::find(empfaenger_.begin() + 1, empfaenger_.end(), empfaenger) - empfaenger_.begin());
    if (r == empfaenger_.size())
        empfaenger_.push_back(empfaenger);
    // Its directory may not know the sender, or ours names it otherwise: the address decides then.
    aufnehmen(t, name, name == name_text(NAME_UNBEKANNT), r);
    return melden();
}

void Standort::aufnehmen(const Telegramm& t, const std::string& name, bool unbenannt, size_t empfaenger)
{
    size_t i;
    // The place is sought by name and address first, then by address alone if the telegram has no
    // name, then as a new unknown sender and at last in the shared row. A named telegram does not
    // fall back to the address, so participants sharing one stay apart.
    if (const auto it = index_.find(schluessel(name, t.adresse)); it != index_.end()) {
        i = it->second;
    } else if (const auto a = adressen_.find(t.adresse); unbenannt && a != adressen_.end()) {
        i = a->second;
    } else if (unbekannte_ < UNBEKANNTE_MAX) {
        Teilnehmerstand z;
        z.name = name;
        z.adresse = t.adresse;
        i = neue_zeile(std::move(z));
        index_.emplace(schluessel(name, t.adresse), i);
        ++unbekannte_;
    } else {
        // The shared row is made when first needed and gets no key in index_; sammel_ alone leads
        // to it.
        if (sammel_ == SIZE_MAX) {
            Teilnehmerstand z;
            z.name = "weitere unbekannte Sender";
            z.sammel = true;
            sammel_ = neue_zeile(std::move(z));
        }
        i = sammel_;
    }

    // Taken only now, because neue_zeile() may have moved the rows.
    Teilnehmerstand& z = rows_[i];
    const Zeit_ms ms = zeit_ms(t);
    const int64_t sekunde = int64_t(t.zeit);
    // For the whole site the order of arrival counts: a late telegram from a followed receiver can
    // set letztes_ms_ back. The row's own times below use minimum and maximum instead.
    if (!empfangen_)
        erstes_ms_ = ms;
    letztes_ms_ = ms;
    ++empfangen_;
    const bool eigen = empfaenger == 0;
    // Our own come in order; a followed one may come late with its own older time.
    const bool neuer = eigen || !z.telegramme || ms >= z.zuletzt_ms;
    if (neuer) {
        z.signal = t.rssi;
        z.modus = t.modus;
        z.status = t.status;
        // Our own telegram counts as newer even when the clock was set back; the maximum keeps the
        // time from going back with it.
        z.zuletzt_ms = std::max(z.zuletzt_ms, ms);
        z.zuletzt_nr = empfangen_;
    }
    if (!z.telegramme || ms < z.erstes_ms)
        z.erstes_ms = ms;
    // The first telegram sets both ends, or the fields' starting values would pass for a measured
    // signal. The count must therefore rise only afterwards.
    z.signal_min = z.telegramme ? std::min(z.signal_min, t.rssi) : t.rssi;
    z.signal_max = z.telegramme ? std::max(z.signal_max, t.rssi) : t.rssi;
    ++z.telegramme;
    // Receivers with a lower index that have not heard this participant get entries with 0
    // telegrams, which bester() passes over.
    if (z.empfang.size() <= empfaenger)
        z.empfang.resize(empfaenger + 1);
    Empfangswerte& e = z.empfang[empfaenger];
    e.signal_min = e.telegramme ? std::min(e.signal_min, t.rssi) : t.rssi;
    e.signal_max = e.telegramme ? std::max(e.signal_max, t.rssi) : t.rssi;
    // The newest signal a receiver heard, as it arrived.
    e.signal = t.rssi;
    e.zuletzt_ms = std::max(e.zuletzt_ms, ms);
    ++e.telegramme;
    if (t.lebendmeldung() && (eigen || ms >= z.lebend_ms)) {
        z.lebend_ms = ms;
        z.lebend_nr = empfangen_;
    }
    // The state is the latest telegram's; what happened before goes into the hints.
    if (eigen) {
        z.eigen_low_ = t.low_batt();
        z.eigen_pilot_ = t.pilotton_ausfall();
        z.eigen_ms_ = ms;
    } else if (ms >= z.fremd_ms_) {
        z.fremd_low_ = t.low_batt();
        z.fremd_pilot_ = t.pilotton_ausfall();
        z.fremd_ms_ = ms;
    }
    // Needs the flags and times of both sides, so it follows their update.
    flaggen(z);
    z.schwach = ist_schwach(z);
    // The hints count telegrams, not episodes: three low ones in a row add 3. A late one raises
    // the count without setting the time back.
    if (t.low_batt())
        z.low_batt_hinweis = {z.low_batt_hinweis.anzahl + 1, std::max(z.low_batt_hinweis.zuletzt_ms, ms)};
    if (t.pilotton_ausfall())
        z.pilotton_hinweis = {z.pilotton_hinweis.anzahl + 1, std::max(z.pilotton_hinweis.zuletzt_ms, ms)};
    if (ist_ruf(t))
        z.rufe = {z.rufe.anzahl + 1, std::max(z.rufe.zuletzt_ms, ms)};
    // The shared row mixes many senders, whose kinds would add up to a participant that does not
    // exist.
    if (!z.sammel)
        z.arten |= art_von_rufart(t.modus);
    // A power-on that itself reports a low battery is no change. After low, low, power-on,
    // power-on one change is counted, because the first power-on clears the mark.
    if (t.low_batt()) {
        z.low_seit_wechsel_ = true;
    } else if (t.status == 0 && z.low_seit_wechsel_) {
        // A power-on after low-battery telegrams: the battery was changed.
        z.batteriewechsel = {z.batteriewechsel.anzahl + 1, ms};
        z.low_seit_wechsel_ = false;
    }
    // A followed alive message older than the last one known tells nothing new.
    if (t.modus == TASTER_LEBENDMELDUNG && !z.sammel && (eigen || ms >= z.eigene_lebend_ms)) {
        const int64_t abstand = sekunde - sekunde_von(z.eigene_lebend_ms);
        // The shortest gap is taken, as a missed message makes one too long: alive at 1000, 1600
        // and 2800 s gives gaps of 600 and 1200, so 600 is learned. A negative gap after a clock
        // change fails the test as well.
        if (z.eigene_lebend_ms && abstand >= GAP_MIN_S)
            z.periode_gelernt_s = z.periode_gelernt_s ? std::min(z.periode_gelernt_s, abstand) : abstand;
        z.eigene_lebend_ms = ms;
        z.ueberfaellig = false;
        if (z.periode_s())
            naechste_frist2_ = std::min(naechste_frist2_, 2 * sekunde + 3 * z.periode_s());
        // Remembered for the ACK that may follow; a newer alive message takes the place of an
        // unanswered one.
        lebend_offen_ = i;
        lebend_offen_s_ = sekunde;
    } else if (t.modus == ACK_LEBENDMELDUNG && gewaehrte_periode(t.status) && lebend_offen_ != SIZE_MAX) {
        // The answer to the alive message just before it grants that participant's period.
        if (sekunde >= lebend_offen_s_ && sekunde - lebend_offen_s_ <= ANTWORT_S) {
            rows_[lebend_offen_].periode_gewaehrt_s = gewaehrte_periode(t.status);
            geaendert(lebend_offen_);
            // The new period moves that participant's deadline, so the next pruefen() must work it
            // out again.
            naechste_frist2_ = INT64_MIN;
        }
        // Used up even when the answer came too late, so that no later ACK is credited to this
        // message.
        lebend_offen_ = SIZE_MAX;
    }
    geaendert(i);
}

void Standort::flaggen(Teilnehmerstand& z)
{
    // What our own receiver saw stands until it hears otherwise; another
    // receiver can add a flag, when it heard it after ours.
    const bool fremd = z.fremd_ms_ > z.eigen_ms_;
    // Ours low at 10:00 stays low though another receiver hears no fault at 10:05. Ours clear at
    // 10:00 and the other low at 10:05 sets the flag, until ours hears it clear at 10:06. At equal
    // times ours decides.
    z.low_batt = z.eigen_low_ || (fremd && z.fremd_low_);
    z.pilotton = z.eigen_pilot_ || (fremd && z.fremd_pilot_);
}

const Aenderungen& Standort::pruefen(Zeit_ms jetzt_ms)
{
    beginnen();
    const int64_t jetzt = sekunde_von(jetzt_ms);
    // Before the earliest time one can become overdue, nothing to look at:
    // a check at every telegram costs as little as one a second.
    if (2 * jetzt <= naechste_frist2_)
        return melden();
    // Collected anew as the smallest deadline still ahead. Rows already overdue add none: a new
    // alive message or another period brings them back, and aufnehmen() then lowers or resets the
    // value.
    naechste_frist2_ = INT64_MAX;
    for (size_t i = 0; i < rows_.size(); ++i) {
        Teilnehmerstand& z = rows_[i];
        const int64_t periode = z.periode_s();
        const int64_t lebend = sekunde_von(z.eigene_lebend_ms);
        // Without a known period nobody can say it is late.
        if (!periode || !z.eigene_lebend_ms)
            continue;
        // Overdue when 2 * (jetzt - lebend) > 3 * periode.
        const int64_t frist2 = 2 * lebend + 3 * periode;
        const bool ueberfaellig = 2 * jetzt > frist2;
        if (!ueberfaellig)
            naechste_frist2_ = std::min(naechste_frist2_, frist2);
        // Only a change of state goes on, so one lapse is counted once however often this runs. A
        // longer period granted meanwhile can also take the flag back.
        if (ueberfaellig == z.ueberfaellig)
            continue;
        z.ueberfaellig = ueberfaellig;
        // The hint carries the moment the deadline passed, not that of this check: 1000 + 900 =
        // 1900 s, in milliseconds.
        if (ueberfaellig)
            z.ueberfaellig_hinweis = {z.ueberfaellig_hinweis.anzahl + 1, (lebend + 3 * periode / 2) * 1000};
        geaendert(i);
    }
    return melden();
}

const Aenderungen& Standort::zuruecksetzen()
{
    Aenderungen& a = beginnen();
    // Directory participants keep their place; the others go with their keys.
    std::vector<Teilnehmerstand> bleiben;
    // The rows' positions change, so both indices are filled again along with the list. Receivers,
    // files read and the threshold stay as they are.
    index_.clear();
    adressen_.clear();
    for (Teilnehmerstand& z : rows_) {
        if (!z.verzeichnis) {
            a.entfernt.push_back({z.name, z.adresse, false, z.sammel});
            continue;
        }
        // Starts from an empty state and takes over only name, address and number, so a field
        // added to the row later is reset without further work here.
        Teilnehmerstand neu;
        neu.name = std::move(z.name);
        neu.adresse = z.adresse;
        neu.verzeichnis = true;
        neu.nr = z.nr;
        // The size before push_back() is the position the row gets.
        index_.emplace(schluessel(neu.name, neu.adresse), bleiben.size());
        adressen_.try_emplace(neu.adresse, bleiben.size());
        bleiben.push_back(std::move(neu));
    }
    rows_ = std::move(bleiben);
    unbekannte_ = 0;
    sammel_ = SIZE_MAX;
    // An ACK arriving after the reset must not reach a row through its old position.
    lebend_offen_ = SIZE_MAX;
    empfangen_ = 0;
    erstes_ms_ = letztes_ms_ = 0;
    naechste_frist2_ = INT64_MIN;
    alle_geaendert();
    return melden();
}

Standortzahlen Standort::zahlen() const
{
    Standortzahlen n;
    for (const Teilnehmerstand& z : rows_) {
        n.verzeichnis += z.verzeichnis;
        // Heard counts directory participants only, while the flags below also count unknown
        // senders and the shared row.
        n.gehoert += z.verzeichnis && z.telegramme;
        n.low_batt += z.low_batt;
        n.pilotton += z.pilotton;
        n.markiert += z.markiert();
        n.ueberfaellig += z.ueberfaellig;
        n.schwach += z.schwach;
    }
    n.unbekannte = unbekannte_;
    // The shared row is not part of unbekannte_; this tells that there were more senders than that
    // number.
    n.mehr_unbekannte = sammel_ != SIZE_MAX;
    return n;
}

void Standort::datei_gelesen(const std::string& name)
{
    // A file read again keeps its first place in the list.
    if (std::find(dateien_.begin(), dateien_.end(), name) == dateien_.end())
        dateien_.push_back(name);
}
