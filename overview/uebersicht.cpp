/*
 * Keeps the sorted row order over the site model and turns participants into typed cell values,
 * texts and the summary line. The calls here that feed the model hand the changes it reports to
 * folgen(), which marks rows through geaendert(); ordnen() then rebuilds reihenfolge_, which maps
 * shown places to model indices. Row numbers passed in from outside are places in that order, so
 * they hold only until the next ordnen(). stand_ rises for changed rows and for changed summary
 * figures alike, but only the former ask for a new sort. wert() yields the typed value that
 * zelle() makes into the window's text.
 */
#include "overview/uebersicht.h"

#include <algorithm>
#include <numeric>

#include "overview/uebersicht_zellen.h"
#include "standort/worte.h"

namespace {

const char* const PUNKT = " \xC2\xB7 ";  // " · "

// Needs only operator<. 3 against 5 gives -1 and equal values give 0, so vor() can tell a tie from
// an order.
template <class T>
int vergleich(const T& a, const T& b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

} // namespace

void Uebersicht::folgen(const Aenderungen& a)
{
    if (a.alle) {
        geaendert(ALLE);
        // The shown order must not point at rows that went.
        ordnen();
        return;
    }
    // Single rows are only marked and wait for the next ordnen(), so several telegrams between two
    // calls cost one sort.
    for (uint32_t i : a.teilnehmer)
        geaendert(i);
}

// spalte must be 0 to SPALTEN - 1, as it indexes the table directly; the texts stand in the order
// of enum Spalte.
const char* Uebersicht::ueberschrift(int spalte)
{
    static const char* const texte[SPALTEN] = {"Name",       "Adresse",    "Telegramme", "Zuletzt",
                                               "Lebendmeldung", "Signal", "Signal min", "Signal max",
                                               "Zustand",    "Hinweise"};
    return texte[spalte];
}

void Uebersicht::verzeichnis_uebernehmen(const std::vector<Verzeichniseintrag>& eintraege)
{
    folgen(standort_.verzeichnis_uebernehmen(eintraege));
}

void Uebersicht::verzeichnis_setzen(const std::vector<Verzeichniseintrag>& eintraege,
                                     const std::vector<Umbenennung>& umbenannt)
{
    folgen(standort_.verzeichnis_setzen(eintraege, umbenannt));
}

bool Uebersicht::unbenannt(size_t zeile) const
{
    if (zeile >= zeilen())
        return false;
    const Teilnehmerstand& z = teilnehmerstand(zeile);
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
    // JE_EMPFAENGER is 12, so column 13 means empfaenger()[1]. A column beyond the known receivers
    // gets an empty name.
    const size_t r = size_t(spalte - JE_EMPFAENGER);
    return r < empfaenger().size() ? "Signal " + empfaenger()[r] : std::string();
}

void Uebersicht::empfaenger_benennen(const std::string& name)
{
    folgen(standort_.empfaenger_benennen(name));
}

// The count appears only in the summary line, so stand_ rises without geaendert() and the rows are
// not sorted again. The same count twice leaves the views alone.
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
    folgen(standort_.empfangen(t));
}

void Uebersicht::empfangen(const Telegramm& t, const std::string& name, const std::string& empfaenger)
{
    folgen(standort_.empfangen(t, name, empfaenger));
}

void Uebersicht::pruefen(time_t jetzt)
{
    // The model takes milliseconds. The cast comes before the multiplication so that the product
    // is formed as Zeit_ms: 5 seconds become 5000.
    folgen(standort_.pruefen(Zeit_ms(jetzt) * 1000));
}

void Uebersicht::set_signal_schwelle(int schwelle)
{
    folgen(standort_.set_signal_schwelle(schwelle));
}

void Uebersicht::zuruecksetzen()
{
    folgen(standort_.zuruecksetzen());
}

// Only marks the order as stale; the rows move with the next ordnen(). A column other than the
// current one starts ascending.
void Uebersicht::sortieren_nach(int spalte)
{
    aufsteigend_ = spalte == spalte_ ? !aufsteigend_ : true;
    spalte_ = spalte;
    geaendert(ALLE);
}

// True when a belongs before b. std::sort and std::merge in ordnen() rely on a strict order, so a
// row compared with itself must answer false.
bool Uebersicht::vor(const Teilnehmerstand& a, const Teilnehmerstand& b) const
{
    int c = 0;
    // Each state has its own bit, so a heavier one outweighs all lighter ones together: weak
    // signal alone gives 1 + 8 = 9, the other three together 1 + 1 + 2 + 4 = 8. Heard without any
    // state is 1, not heard is 0.
    const auto rang = [](const Teilnehmerstand& z) {
        return z.telegramme ? 1 + int(z.low_batt) + 2 * int(z.pilotton) + 4 * int(z.ueberfaellig) + 8 * int(z.schwach)
                            : 0;
    };
    // Values of rows not heard sort before every heard value.
    const auto signal = [](const Teilnehmerstand& z, uint8_t wert) { return z.telegramme ? int(wert) : -1; };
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
    case HINWEISE: c = vergleich(hinweise_text(a), hinweise_text(b)); break;
    case BESTER: {
        const auto name = [this](const Teilnehmerstand& z) {
            // SIZE_MAX means there is no best receiver; it must not index empfaenger() and sorts
            // as an empty name.
            const size_t r = z.bester();
            return r == SIZE_MAX ? std::string() : empfaenger()[r];
        };
        c = vergleich(name(a), name(b));
        break;
    }
    case SIGNAL_DORT: c = vergleich(a.signal_bei(a.bester()), b.signal_bei(b.bester())); break;
    // The initial spalte_ of -1 lands here as well and leaves c at 0, so the tie rule below alone
    // gives the unsorted order.
    default:
        if (spalte_ >= JE_EMPFAENGER)
            c = vergleich(a.signal_bei(size_t(spalte_ - JE_EMPFAENGER)), b.signal_bei(size_t(spalte_ - JE_EMPFAENGER)));
        break;
    }
    // The direction turns only differing values round; ties run the same way in both directions.
    // Negating the whole result instead would make equal rows come before each other.
    if (c)
        return aufsteigend_ ? c < 0 : c > 0;
    // Equal values keep the table's order: directory rows, unknown senders, the rest.
    const auto gruppe = [](const Teilnehmerstand& z) { return z.sammel ? 2 : z.verzeichnis ? 0 : 1; };
    return std::make_pair(gruppe(a), a.nr) < std::make_pair(gruppe(b), b.nr);
}

// zeile is an index in the model here, not a place in the shown order.
void Uebersicht::geaendert(size_t zeile)
{
    ++stand_;
    ungeordnet_ = true;
    if (zeile == ALLE) {
        // Until the next ordnen() single rows need no record, since it will sort everything.
        alle_geaendert_ = true;
    } else if (!alle_geaendert_) {
        if (ist_geaendert_.size() <= zeile)
            ist_geaendert_.resize(zeile + 1);
        // The flag keeps a row from entering geaenderte_ twice; a double entry would make the
        // merge in ordnen() write past the end of reihenfolge_.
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
    const auto vorher = [this](uint32_t a, uint32_t b) { return vor(standort_.stand(a), standort_.stand(b)); };
    // The former order is needed twice: as the sorted source for the merge, and to find the places
    // that now show another row.
    std::vector<uint32_t> alt = std::move(reihenfolge_);
    // New participants have to be among the reported changes, because the unchanged and the
    // changed rows together must fill the new order exactly.
    reihenfolge_.resize(standort_.teilnehmerzahl());
    ist_geaendert_.resize(standort_.teilnehmerzahl());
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
        // Both inputs of the merge must be sorted by the same rule. From the order 0, 1, 2 with
        // row 1 changed, rest is 0, 2; if row 1 now sorts first, the result is 1, 0, 2.
        std::sort(geaenderte_.begin(), geaenderte_.end(), vorher);
        std::merge(rest.begin(), rest.end(), geaenderte_.begin(), geaenderte_.end(), reihenfolge_.begin(), vorher);
    }
    // Starting from true covers a full sort, and also places beyond the end of the former order.
    geaenderte_plaetze_.assign(reihenfolge_.size(), true);
    // A place counts as changed when it shows another row or the same row with new content. Going
    // from 0, 1, 2 to 1, 0, 2 marks places 0 and 1 but not 2. This reads the flags, so it must
    // come before they are cleared.
    if (!alle_geaendert_)
        for (size_t p = 0; p < std::min(alt.size(), reihenfolge_.size()); ++p)
            geaenderte_plaetze_[p] = alt[p] != reihenfolge_[p] || ist_geaendert_[reihenfolge_[p]];
    // Clears just the flags that were set. One left behind would keep its row out of rest next
    // time without a place in geaenderte_. The bound matters when rows were marked before the
    // model shrank.
    for (uint32_t r : geaenderte_)
        if (r < ist_geaendert_.size())
            ist_geaendert_[r] = false;
    geaenderte_.clear();
    alle_geaendert_ = false;
}

bool Uebersicht::gehoert(size_t zeile) const
{
    return zeile < zeilen() && teilnehmerstand(zeile).gehoert();
}

bool Uebersicht::markiert(size_t zeile) const
{
    return zeile < zeilen() && teilnehmerstand(zeile).markiert();
}

// The first match decides: not heard, then a flag, then overdue or weak. The workbook export uses
// the value as an index into its row colours, so the order of the enum counts.
Uebersicht::Hervorhebung Uebersicht::hervorhebung(size_t zeile) const
{
    if (zeile >= zeilen())
        return Hervorhebung::KEINE;
    const Teilnehmerstand& z = teilnehmerstand(zeile);
    if (!z.telegramme)
        return Hervorhebung::NICHT_GEHOERT;
    if (z.markiert())
        return Hervorhebung::FLAG;
    return z.ueberfaellig || z.schwach ? Hervorhebung::AUFFAELLIG : Hervorhebung::KEINE;
}

std::string Uebersicht::text(size_t zeile, int spalte) const
{
    // A view may ask for a row it still counts before it follows a change.
    if (zeile >= zeilen())
        return std::string();
    return zelle(teilnehmerstand(zeile), spalte);
}

std::vector<std::string> Uebersicht::texte_von(const Telegramm& t) const
{
    // This is a model index, hence standort_.stand() and not teilnehmerstand(), which expects a
    // shown place.
    const size_t i = standort_.platz_von(t);
    std::vector<std::string> texte;
    if (i != Standort::KEINER && standort_.stand(i).telegramme)
        for (int spalte = 0; spalte < SPALTEN; ++spalte)
            texte.push_back(zelle(standort_.stand(i), spalte));
    return texte;
}

Zellwert Uebersicht::wert(const Teilnehmerstand& z, int spalte) const
{
    // als_zeit(0) serves only as a ready empty value; its kind is replaced after the switch. A
    // heard signal of 0 stays a number and is not empty.
    const auto signal = [&z](uint8_t wert) { return z.telegramme ? Zellwert::als_zahl(wert) : Zellwert::als_zeit(0); };
    const auto signal_bei = [](int s) { return s < 0 ? Zellwert::als_zeit(0) : Zellwert::als_zahl(s); };
    Zellwert w;
    switch (spalte) {
    case NAME: return Zellwert::als_text(z.name);
    case ADRESSE: w = z.sammel ? Zellwert() : Zellwert::als_zahl(z.adresse); break;
    // A row not heard shows 0 here, while its signal columns stay empty.
    case TELEGRAMME: return Zellwert::als_zahl(int64_t(z.telegramme));
    case ZULETZT: return z.zuletzt_nr ? Zellwert::als_zeit(z.zuletzt_ms) : Zellwert::als_zeit(0);
    case LEBENDMELDUNG: return z.lebend_nr ? Zellwert::als_zeit(z.lebend_ms) : Zellwert::als_zeit(0);
    case SIGNAL: w = signal(z.signal); break;
    case SIGNAL_MIN: w = signal(z.signal_min); break;
    case SIGNAL_MAX: w = signal(z.signal_max); break;
    case ZUSTAND: return Zellwert::als_text(zustand_text(z));
    case HINWEISE: return Zellwert::als_text(hinweise_text(z));
    case BESTER: {
        const size_t r = z.bester();
        return Zellwert::als_text(r == SIZE_MAX ? std::string() : empfaenger()[r]);
    }
    case SIGNAL_DORT: w = signal_bei(z.signal_bei(z.bester())); break;
    default: w = signal_bei(spalte >= JE_EMPFAENGER ? z.signal_bei(size_t(spalte - JE_EMPFAENGER)) : -1); break;
    }
    // An empty number is a number column all the same.
    w.art = Zellart::ZAHL;
    return w;
}

Zellwert Uebersicht::wert(size_t zeile, int spalte) const
{
    return zeile < zeilen() ? wert(teilnehmerstand(zeile), spalte) : Zellwert();
}

std::string Uebersicht::zelle(const Teilnehmerstand& z, int spalte) const
{
    const Zellwert w = wert(z, spalte);
    if (w.leer)
        return std::string();
    switch (w.art) {
    case Zellart::ZAHL: return std::to_string(w.zahl);
    // As the log row shows the time.
    case Zellart::ZEIT: return zeitstempel_text(time_t(sekunde_von(w.zeit)));
    default: return w.text;
    }
}

std::string Uebersicht::erstes() const
{
    // Without a telegram there is no first time, so the text is empty instead of a date made from
    // an unset value.
    return standort_.telegramme() ? zeitstempel_text(time_t(sekunde_von(standort_.erstes_ms()))) : std::string();
}

std::string Uebersicht::letztes() const
{
    return standort_.telegramme() ? zeitstempel_text(time_t(sekunde_von(standort_.letztes_ms()))) : std::string();
}

std::string Uebersicht::zusammenfassung() const
{
    const Standortzahlen n = standort_.zahlen();
    std::string s = std::to_string(n.gehoert) + " von " + std::to_string(n.verzeichnis) + " geh\xC3\xB6rt";
    // The difference relies on gehoert counting directory rows only, so that it cannot exceed
    // verzeichnis.
    s += PUNKT + std::to_string(n.verzeichnis - n.gehoert) + " " + WORT_NICHT_GEHOERT;
    for (const Zustandswort& w : ZUSTANDSWORTE) {
        // The last branch takes every state not named before it, so a new entry in ZUSTANDSWORTE
        // needs its own branch or it would show the count of weak signals.
        const size_t anzahl = w.zustand == Zustand::LOW_BATT   ? n.low_batt
                              : w.zustand == Zustand::PILOTTON ? n.pilotton
                              : w.zustand == Zustand::UEBERFAELLIG ? n.ueberfaellig
                                                                   : n.schwach;
        s += PUNKT + std::to_string(anzahl) + " " + w.wort;
    }
    // When more unknown senders exist than were counted, the number is a lower bound and the
    // plural is used even for 1.
    const bool genau = !n.mehr_unbekannte;
    s += PUNKT + std::string(genau ? "" : "mehr als ") + std::to_string(n.unbekannte) +
         (genau && n.unbekannte == 1 ? " unbekannter Sender" : " unbekannte Sender");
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
