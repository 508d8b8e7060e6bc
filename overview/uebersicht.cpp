#include "overview/uebersicht.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

#include "common/cp1252.h"
#include "directory/teilnehmer.h"

namespace {

const char* const PUNKT = " \xC2\xB7 ";  // " · "
const char* const MAL = "\xC3\x97";       // "×"

// The central unit answers an alive message within this many seconds.
constexpr time_t ANTWORT_S = 2;
// Two alive messages closer than this are one heard twice, no period.
constexpr time_t GAP_MIN_S = 2;

// The period an "ACK Lebendmeldung" grants, in seconds; 0 none.
time_t gewaehrte_periode(uint8_t status)
{
    switch (status) {
    case 2: return 10 * 60;
    case 4: return 20 * 60;
    case 8: return 30 * 60;
    case 12: return 40 * 60;
    default: return 0;
    }
}

// "10:42"
std::string uhrzeit(time_t zeit)
{
    const std::string s = zeitstempel_text(zeit);
    return s.substr(s.size() - 8, 5);
}

template <class T>
int vergleich(const T& a, const T& b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

} // namespace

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

const char* Uebersicht::ueberschrift(int spalte)
{
    static const char* const texte[SPALTEN] = {"Name",       "Adresse",    "Telegramme", "Zuletzt",
                                               "Lebendmeldung", "Signal", "Signal min", "Signal max",
                                               "Zustand",    "Hinweise"};
    return texte[spalte];
}

std::string Uebersicht::schluessel(const std::string& name, uint32_t adresse)
{
    // A name holds no zero byte, so the address after one cannot blur into it.
    std::string k = name;
    k += '\0';
    k.append(reinterpret_cast<const char*>(&adresse), sizeof adresse);
    return k;
}

size_t Uebersicht::neue_zeile(Zeile z)
{
    z.nr = ++naechste_nr_;
    rows_.push_back(std::move(z));
    geaendert(rows_.size() - 1);
    return rows_.size() - 1;
}

void Uebersicht::verzeichnis_uebernehmen(const std::vector<Verzeichniseintrag>& eintraege)
{
    for (const Verzeichniseintrag& e : eintraege) {
        const auto [it, neu] = index_.try_emplace(schluessel(e.name, e.adresse), rows_.size());
        if (neu) {
            Zeile z;
            z.name = e.name;
            z.adresse = e.adresse;
            z.verzeichnis = true;
            adressen_.try_emplace(e.adresse, neue_zeile(std::move(z)));
        } else if (!rows_[it->second].verzeichnis) {
            // An unknown sender's row that a record now names: it keeps its counts.
            rows_[it->second].verzeichnis = true;
            --unbekannte_;
            adressen_.try_emplace(e.adresse, it->second);
            geaendert(it->second);
        }
    }
}

void Uebersicht::verzeichnis_setzen(const std::vector<Verzeichniseintrag>& eintraege,
                                     const std::vector<Umbenennung>& umbenannt)
{
    std::unordered_set<std::string> bleibt;
    for (const Verzeichniseintrag& e : eintraege)
        bleibt.insert(schluessel(e.name, e.adresse));
    for (const Umbenennung& u : umbenannt) {
        const auto alt = index_.find(schluessel(u.alt, u.adresse));
        if (alt == index_.end() || bleibt.count(alt->first) || index_.count(schluessel(u.neu, u.adresse)))
            continue;
        const size_t i = alt->second;
        index_.erase(alt);
        rows_[i].name = u.neu;
        index_.emplace(schluessel(u.neu, u.adresse), i);
    }

    // Rows of removed records never heard go; the indices are built anew.
    std::vector<Zeile> neu;
    std::vector<size_t> platz(rows_.size(), SIZE_MAX);
    for (size_t i = 0; i < rows_.size(); ++i) {
        Zeile& z = rows_[i];
        if (!z.sammel)
            z.verzeichnis = bleibt.count(schluessel(z.name, z.adresse)) > 0;
        if (!z.verzeichnis && !z.sammel && !z.telegramme)
            continue;
        platz[i] = neu.size();
        neu.push_back(std::move(z));
    }
    rows_ = std::move(neu);
    sammel_ = sammel_ == SIZE_MAX ? SIZE_MAX : platz[sammel_];
    lebend_offen_ = lebend_offen_ == SIZE_MAX ? SIZE_MAX : platz[lebend_offen_];
    index_.clear();
    adressen_.clear();
    unbekannte_ = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].sammel)
            continue;
        index_.emplace(schluessel(rows_[i].name, rows_[i].adresse), i);
        unbekannte_ += !rows_[i].verzeichnis;
    }
    geaendert(ALLE);
    // New records get their rows; the first record of each address, in table order, takes the unnamed telegrams.
    verzeichnis_uebernehmen(eintraege);
    adressen_.clear();
    for (const Verzeichniseintrag& e : eintraege)
        adressen_.try_emplace(e.adresse, index_.at(schluessel(e.name, e.adresse)));
    // The shown order must not point at rows that went.
    ordnen();
}

bool Uebersicht::unbenannt(size_t zeile) const
{
    if (zeile >= zeilen())
        return false;
    const Zeile& z = rows_[reihenfolge_[zeile]];
    return !z.verzeichnis && !z.sammel;
}

std::string Uebersicht::spaltenname(int spalte) const
{
    if (spalte < SPALTEN)
        return ueberschrift(spalte);
    if (spalte == BESTER)
        return "Bester Empf\xC3\xA4nger";
    if (spalte == SIGNAL_DORT)
        return "Signal dort";
    const size_t r = size_t(spalte - JE_EMPFAENGER);
    return r < empfaenger_.size() ? "Signal " + empfaenger_[r] : std::string();
}

void Uebersicht::empfaenger_benennen(const std::string& name)
{
    if (name == empfaenger_[0])
        return;
    empfaenger_[0] = name;
    geaendert(ALLE);
}

void Uebersicht::abgewiesen_setzen(uint64_t anzahl)
{
    if (anzahl == abgewiesen_)
        return;
    abgewiesen_ = anzahl;
    ++stand_;
}

void Uebersicht::folgen_zaehlen(uint64_t zukunft, uint64_t fehlend)
{
    if (zukunft == zukunft_ && fehlend == fehlend_)
        return;
    zukunft_ = zukunft;
    fehlend_ = fehlend;
    ++stand_;
}

void Uebersicht::empfangen(const Telegramm& t)
{
    aufnehmen(t, name_text(t.name), t.name == NAME_UNBEKANNT, 0);
}

void Uebersicht::empfangen(const Telegramm& t, const std::string& name, const std::string& empfaenger)
{
    size_t r = std::find(empfaenger_.begin() + 1, empfaenger_.end(), empfaenger) - empfaenger_.begin();
    if (r == empfaenger_.size())
        empfaenger_.push_back(empfaenger);
    // Its directory may not know the sender, or ours names it otherwise: the address decides then.
    aufnehmen(t, name, name == name_text(NAME_UNBEKANNT), r);
}

void Uebersicht::aufnehmen(const Telegramm& t, const std::string& name, bool unbenannt, size_t empfaenger)
{
    size_t i;
    if (const auto it = index_.find(schluessel(name, t.adresse)); it != index_.end()) {
        i = it->second;
    } else if (const auto a = adressen_.find(t.adresse); unbenannt && a != adressen_.end()) {
        i = a->second;
    } else if (unbekannte_ < UNBEKANNTE_MAX) {
        Zeile z;
        z.name = name;
        z.adresse = t.adresse;
        i = neue_zeile(std::move(z));
        index_.emplace(schluessel(name, t.adresse), i);
        ++unbekannte_;
    } else {
        if (sammel_ == SIZE_MAX) {
            Zeile z;
            z.name = "weitere unbekannte Sender";
            z.sammel = true;
            sammel_ = neue_zeile(std::move(z));
        }
        i = sammel_;
    }

    Zeile& z = rows_[i];
    if (!gehoert_)
        erstes_ = t.zeit;
    gehoert_ = true;
    letztes_ = t.zeit;
    ++empfangen_;
    const int64_t ms = int64_t(t.zeit) * 1000 + t.ms;
    const bool eigen = empfaenger == 0;
    // Our own come in order; a followed one may come late with its own older time.
    const bool neuer = eigen || !z.telegramme || ms >= z.zuletzt_ms;
    if (neuer) {
        z.signal = t.rssi;
        z.zuletzt = t.zeit;
        z.zuletzt_ms = std::max(z.zuletzt_ms, ms);
        z.zuletzt_nr = empfangen_;
    }
    z.signal_min = z.telegramme ? std::min(z.signal_min, t.rssi) : t.rssi;
    z.signal_max = z.telegramme ? std::max(z.signal_max, t.rssi) : t.rssi;
    ++z.telegramme;
    if (z.signale.size() <= empfaenger)
        z.signale.resize(empfaenger + 1, -1);
    z.signale[empfaenger] = t.rssi;
    if (t.lebendmeldung() && (eigen || t.zeit >= z.lebend)) {
        z.lebend = t.zeit;
        z.lebend_nr = empfangen_;
    }
    // The state is the latest telegram's; what happened before goes into the hints.
    if (eigen) {
        z.eigen_low = t.low_batt();
        z.eigen_pilot = t.pilotton_ausfall();
        z.eigen_ms = ms;
    } else if (ms >= z.fremd_ms) {
        z.fremd_low = t.low_batt();
        z.fremd_pilot = t.pilotton_ausfall();
        z.fremd_ms = ms;
    }
    flaggen(z);
    z.low_batt_n += t.low_batt();
    z.pilotton_n += t.pilotton_ausfall();
    if (t.low_batt()) {
        z.low_seit_wechsel = true;
    } else if (t.status == 0 && z.low_seit_wechsel) {
        // A power-on after low-battery telegrams: the battery was changed.
        z.wechsel = t.zeit;
        z.low_seit_wechsel = false;
    }
    // A followed alive message older than the last one known tells nothing new.
    if (t.modus == TASTER_LEBENDMELDUNG && !z.sammel && (eigen || t.zeit >= z.eigene_lebend)) {
        if (z.eigene_lebend && t.zeit - z.eigene_lebend >= GAP_MIN_S)
            z.periode_gelernt = z.periode_gelernt ? std::min(z.periode_gelernt, t.zeit - z.eigene_lebend)
                                                  : t.zeit - z.eigene_lebend;
        z.eigene_lebend = t.zeit;
        z.ueberfaellig = false;
        lebend_offen_ = i;
        lebend_offen_zeit_ = t.zeit;
    } else if (t.modus == ACK_LEBENDMELDUNG && gewaehrte_periode(t.status) && lebend_offen_ != SIZE_MAX) {
        // The answer to the alive message just before it grants that participant's period.
        if (t.zeit >= lebend_offen_zeit_ && t.zeit - lebend_offen_zeit_ <= ANTWORT_S) {
            rows_[lebend_offen_].periode_gewaehrt = gewaehrte_periode(t.status);
            geaendert(lebend_offen_);
        }
        lebend_offen_ = SIZE_MAX;
    }
    geaendert(i);
}

void Uebersicht::flaggen(Zeile& z)
{
    // What our own receiver saw stands until it hears otherwise; another
    // receiver can add a flag, when it heard it after ours.
    const bool fremd = z.fremd_ms > z.eigen_ms;
    z.low_batt = z.eigen_low || (fremd && z.fremd_low);
    z.pilotton = z.eigen_pilot || (fremd && z.fremd_pilot);
}

void Uebersicht::pruefen(time_t jetzt)
{
    for (size_t i = 0; i < rows_.size(); ++i) {
        Zeile& z = rows_[i];
        const time_t periode = z.periode_gewaehrt ? z.periode_gewaehrt : z.periode_gelernt;
        // Without a known period nobody can say it is late.
        const bool ueberfaellig = periode && z.eigene_lebend && 2 * (jetzt - z.eigene_lebend) > 3 * periode;
        if (ueberfaellig == z.ueberfaellig)
            continue;
        z.ueberfaellig = ueberfaellig;
        if (ueberfaellig)
            z.ueberfaellig_um = z.eigene_lebend + 3 * periode / 2;
        geaendert(i);
    }
}

void Uebersicht::set_signal_schwelle(int schwelle)
{
    schwelle = std::clamp(schwelle, 0, 255);
    if (schwelle == schwelle_)
        return;
    schwelle_ = schwelle;
    geaendert(ALLE);
}

bool Uebersicht::schwach(const Zeile& z) const
{
    return z.telegramme && !z.sammel && z.signal < schwelle_;
}

std::string Uebersicht::zustand(const Zeile& z) const
{
    if (!z.telegramme)
        return "nicht geh\xC3\xB6rt";
    std::string s;
    const auto dazu = [&s](const char* text) { s += (s.empty() ? "" : ", ") + std::string(text); };
    if (z.low_batt)
        dazu("low batt");
    if (z.pilotton)
        dazu("Pilotton Ausfall");
    if (z.ueberfaellig)
        dazu("Lebendmeldung \xC3\xBC" "berf\xC3\xA4llig");
    if (schwach(z))
        dazu("schwaches Signal");
    return s.empty() ? "OK" : s;
}

std::string Uebersicht::hinweise(const Zeile& z)
{
    std::string s;
    const auto dazu = [&s](const std::string& text) { s += (s.empty() ? "" : ", ") + text; };
    if (z.low_batt_n)
        dazu("low batt " + std::to_string(z.low_batt_n) + MAL);
    if (z.wechsel)
        dazu("Batteriewechsel " + uhrzeit(z.wechsel));
    if (z.pilotton_n)
        dazu("Pilotton Ausfall " + std::to_string(z.pilotton_n) + MAL);
    if (z.ueberfaellig_um)
        dazu("\xC3\xBC" "berf\xC3\xA4llig " + uhrzeit(z.ueberfaellig_um));
    return s;
}

void Uebersicht::zuruecksetzen()
{
    // Directory rows keep their place; the others go with their keys.
    std::vector<Zeile> bleiben;
    index_.clear();
    adressen_.clear();
    for (Zeile& z : rows_) {
        if (!z.verzeichnis)
            continue;
        Zeile neu;
        neu.name = std::move(z.name);
        neu.adresse = z.adresse;
        neu.verzeichnis = true;
        neu.nr = z.nr;
        index_.emplace(schluessel(neu.name, neu.adresse), bleiben.size());
        adressen_.try_emplace(neu.adresse, bleiben.size());
        bleiben.push_back(std::move(neu));
    }
    rows_ = std::move(bleiben);
    unbekannte_ = 0;
    sammel_ = SIZE_MAX;
    lebend_offen_ = SIZE_MAX;
    gehoert_ = false;
    geaendert(ALLE);
    // The shown order must not point at rows that went.
    ordnen();
}

void Uebersicht::sortieren_nach(int spalte)
{
    aufsteigend_ = spalte == spalte_ ? !aufsteigend_ : true;
    spalte_ = spalte;
    geaendert(ALLE);
}

bool Uebersicht::vor(const Zeile& a, const Zeile& b) const
{
    int c = 0;
    const auto rang = [this](const Zeile& z) {
        return z.telegramme ? 1 + int(z.low_batt) + 2 * int(z.pilotton) + 4 * int(z.ueberfaellig) + 8 * int(schwach(z))
                            : 0;
    };
    // Values of rows not heard sort before every heard value.
    const auto signal = [](const Zeile& z, uint8_t wert) { return z.telegramme ? int(wert) : -1; };
    switch (spalte_) {
    case NAME: c = vergleich(a.name, b.name); break;
    case ADRESSE: c = vergleich(int64_t(a.sammel ? -1 : a.adresse), int64_t(b.sammel ? -1 : b.adresse)); break;
    case TELEGRAMME: c = vergleich(a.telegramme, b.telegramme); break;
    case ZULETZT: c = vergleich(a.zuletzt_nr, b.zuletzt_nr); break;
    case LEBENDMELDUNG: c = vergleich(a.lebend_nr, b.lebend_nr); break;
    case SIGNAL: c = vergleich(signal(a, a.signal), signal(b, b.signal)); break;
    case SIGNAL_MIN: c = vergleich(signal(a, a.signal_min), signal(b, b.signal_min)); break;
    case SIGNAL_MAX: c = vergleich(signal(a, a.signal_max), signal(b, b.signal_max)); break;
    case ZUSTAND: c = vergleich(rang(a), rang(b)); break;
    case HINWEISE: c = vergleich(hinweise(a), hinweise(b)); break;
    case BESTER: {
        const auto name = [this](const Zeile& z) {
            const size_t r = bester(z);
            return r == SIZE_MAX ? std::string() : empfaenger_[r];
        };
        c = vergleich(name(a), name(b));
        break;
    }
    case SIGNAL_DORT: c = vergleich(signal_bei(a, bester(a)), signal_bei(b, bester(b))); break;
    default:
        if (spalte_ >= JE_EMPFAENGER)
            c = vergleich(signal_bei(a, size_t(spalte_ - JE_EMPFAENGER)), signal_bei(b, size_t(spalte_ - JE_EMPFAENGER)));
        break;
    }
    if (c)
        return aufsteigend_ ? c < 0 : c > 0;
    // Equal values keep the table's order: directory rows, unknown senders, the rest.
    const auto gruppe = [](const Zeile& z) { return z.sammel ? 2 : z.verzeichnis ? 0 : 1; };
    return std::make_pair(gruppe(a), a.nr) < std::make_pair(gruppe(b), b.nr);
}

void Uebersicht::geaendert(size_t zeile)
{
    ++stand_;
    ungeordnet_ = true;
    if (zeile == ALLE) {
        alle_geaendert_ = true;
    } else if (!alle_geaendert_) {
        if (ist_geaendert_.size() <= zeile)
            ist_geaendert_.resize(zeile + 1);
        if (!ist_geaendert_[zeile]) {
            ist_geaendert_[zeile] = true;
            geaenderte_.push_back(uint32_t(zeile));
        }
    }
}

void Uebersicht::ordnen()
{
    if (!ungeordnet_)
        return;
    ungeordnet_ = false;
    const auto vorher = [this](uint32_t a, uint32_t b) { return vor(rows_[a], rows_[b]); };
    std::vector<uint32_t> alt = std::move(reihenfolge_);
    reihenfolge_.resize(rows_.size());
    ist_geaendert_.resize(rows_.size());
    if (alle_geaendert_) {
        std::iota(reihenfolge_.begin(), reihenfolge_.end(), 0u);
        std::sort(reihenfolge_.begin(), reihenfolge_.end(), vorher);
    } else {
        // The rows that did not change keep their order among themselves: the
        // changed ones are sorted apart and merged in, far less than a sort of all.
        std::vector<uint32_t> rest;
        rest.reserve(alt.size());
        for (uint32_t r : alt)
            if (!ist_geaendert_[r])
                rest.push_back(r);
        std::sort(geaenderte_.begin(), geaenderte_.end(), vorher);
        std::merge(rest.begin(), rest.end(), geaenderte_.begin(), geaenderte_.end(), reihenfolge_.begin(), vorher);
    }
    geaenderte_plaetze_.assign(reihenfolge_.size(), true);
    if (!alle_geaendert_)
        for (size_t p = 0; p < std::min(alt.size(), reihenfolge_.size()); ++p)
            geaenderte_plaetze_[p] = alt[p] != reihenfolge_[p] || ist_geaendert_[reihenfolge_[p]];
    for (uint32_t r : geaenderte_)
        if (r < ist_geaendert_.size())
            ist_geaendert_[r] = false;
    geaenderte_.clear();
    alle_geaendert_ = false;
}

bool Uebersicht::gehoert(size_t zeile) const
{
    return zeile < zeilen() && rows_[reihenfolge_[zeile]].telegramme > 0;
}

bool Uebersicht::markiert(size_t zeile) const
{
    if (zeile >= zeilen())
        return false;
    const Zeile& z = rows_[reihenfolge_[zeile]];
    return z.low_batt || z.pilotton;
}

Uebersicht::Hervorhebung Uebersicht::hervorhebung(size_t zeile) const
{
    if (zeile >= zeilen())
        return Hervorhebung::KEINE;
    const Zeile& z = rows_[reihenfolge_[zeile]];
    if (!z.telegramme)
        return Hervorhebung::NICHT_GEHOERT;
    if (z.low_batt || z.pilotton)
        return Hervorhebung::FLAG;
    return z.ueberfaellig || schwach(z) ? Hervorhebung::AUFFAELLIG : Hervorhebung::KEINE;
}

std::string Uebersicht::text(size_t zeile, int spalte) const
{
    // A view may ask for a row it still counts before it follows a change.
    if (zeile >= zeilen())
        return std::string();
    return zelle(rows_[reihenfolge_[zeile]], spalte);
}

std::vector<std::string> Uebersicht::texte_von(const Telegramm& t) const
{
    // The row empfangen() chose for it.
    size_t i = sammel_;
    if (const auto it = index_.find(schluessel(name_text(t.name), t.adresse)); it != index_.end())
        i = it->second;
    else if (const auto a = adressen_.find(t.adresse); t.name == NAME_UNBEKANNT && a != adressen_.end())
        i = a->second;
    std::vector<std::string> texte;
    if (i < rows_.size() && rows_[i].telegramme)
        for (int spalte = 0; spalte < SPALTEN; ++spalte)
            texte.push_back(zelle(rows_[i], spalte));
    return texte;
}

std::string Uebersicht::zelle(const Zeile& z, int spalte) const
{
    const auto signal = [&z](uint8_t wert) { return z.telegramme ? std::to_string(wert) : std::string(); };
    switch (spalte) {
    case NAME: return z.name;
    case ADRESSE: return z.sammel ? std::string() : std::to_string(z.adresse);
    case TELEGRAMME: return std::to_string(z.telegramme);
    // As the log row shows the time.
    case ZULETZT: return z.zuletzt_nr ? zeitstempel_text(z.zuletzt) : std::string();
    case LEBENDMELDUNG: return z.lebend_nr ? zeitstempel_text(z.lebend) : std::string();
    case SIGNAL: return signal(z.signal);
    case SIGNAL_MIN: return signal(z.signal_min);
    case SIGNAL_MAX: return signal(z.signal_max);
    case ZUSTAND: return zustand(z);
    case HINWEISE: return hinweise(z);
    case BESTER: {
        const size_t r = bester(z);
        return r == SIZE_MAX ? std::string() : empfaenger_[r];
    }
    case SIGNAL_DORT: {
        const int s = signal_bei(z, bester(z));
        return s < 0 ? std::string() : std::to_string(s);
    }
    default: {
        const int s = spalte >= JE_EMPFAENGER ? signal_bei(z, size_t(spalte - JE_EMPFAENGER)) : -1;
        return s < 0 ? std::string() : std::to_string(s);
    }
    }
}

size_t Uebersicht::bester(const Zeile& z)
{
    // By each receiver's latest signal: where a participant is heard best now,
    // after it moved or a receiver was moved; a tie goes to our own, then to
    // the receiver heard first.
    size_t r = SIZE_MAX;
    for (size_t k = 0; k < z.signale.size(); ++k)
        if (z.signale[k] >= 0 && (r == SIZE_MAX || z.signale[k] > z.signale[r]))
            r = k;
    return r;
}

int Uebersicht::signal_bei(const Zeile& z, size_t empfaenger)
{
    return empfaenger < z.signale.size() ? z.signale[empfaenger] : -1;
}

std::string Uebersicht::erstes() const
{
    return gehoert_ ? zeitstempel_text(erstes_) : std::string();
}

std::string Uebersicht::letztes() const
{
    return gehoert_ ? zeitstempel_text(letztes_) : std::string();
}

void Uebersicht::datei_gelesen(const std::string& name)
{
    if (std::find(dateien_.begin(), dateien_.end(), name) == dateien_.end())
        dateien_.push_back(name);
}

std::string Uebersicht::zusammenfassung() const
{
    size_t verzeichnis = 0, gehoert = 0, low_batt = 0, pilotton = 0, ueberfaellig = 0, schwache = 0;
    for (const Zeile& z : rows_) {
        verzeichnis += z.verzeichnis;
        gehoert += z.verzeichnis && z.telegramme;
        low_batt += z.low_batt;
        pilotton += z.pilotton;
        ueberfaellig += z.ueberfaellig;
        schwache += schwach(z);
    }
    std::string s = std::to_string(gehoert) + " von " + std::to_string(verzeichnis) + " geh\xC3\xB6rt";
    s += PUNKT + std::to_string(verzeichnis - gehoert) + " nicht geh\xC3\xB6rt";
    s += PUNKT + std::to_string(low_batt) + " low batt";
    s += PUNKT + std::to_string(pilotton) + " Pilotton Ausfall";
    s += PUNKT + std::to_string(ueberfaellig) + " Lebendmeldung \xC3\xBC" "berf\xC3\xA4llig";
    s += PUNKT + std::to_string(schwache) + " schwaches Signal";
    const bool genau = sammel_ == SIZE_MAX;
    s += PUNKT + std::string(genau ? "" : "mehr als ") + std::to_string(unbekannte_) +
         (genau && unbekannte_ == 1 ? " unbekannter Sender" : " unbekannte Sender");
    if (!verbindung_.empty())
        s += PUNKT + verbindung_;
    if (abgewiesen_)
        s += PUNKT + std::to_string(abgewiesen_) +
             (abgewiesen_ == 1 ? " Nachricht abgewiesen" : " Nachrichten abgewiesen");
    if (zukunft_)
        s += PUNKT + std::to_string(zukunft_) + (zukunft_ == 1 ? " Telegramm" : " Telegramme") +
             " aus der Zukunft abgewiesen";
    if (fehlend_)
        s += PUNKT + std::to_string(fehlend_) + (fehlend_ == 1 ? " gefolgtes Telegramm fehlt" : " gefolgte Telegramme fehlen");
    return s;
}

void Uebersicht::verbindung_setzen(const std::string& text)
{
    if (text == verbindung_)
        return;
    verbindung_ = text;
    ++stand_;
}
