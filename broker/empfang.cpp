#include "broker/empfang.h"

#include <algorithm>
#include <chrono>
#include <forward_list>

#include "broker/nachricht.h"
#include "broker/protokoll.h"
#include "common/cp1252.h"
#include "common/ortszeit.h"

namespace {

// The fields of a telegram as we write them: protokoll.h names them, and
// those a telegram must carry.
using namespace protokoll;
constexpr const auto& FELDER = TELEGRAMM_FELDER;
constexpr size_t BEKANNT = T_FELDER;
// Keys we do not know, at most; ours carry none, a newer sender a few.
constexpr size_t FREMDE_MAX = 16;
// Numbers up to 2^53 - 1, as any JSON reader keeps them whole.
constexpr uint64_t NR_MAX = (uint64_t(1) << 53) - 1;
constexpr size_t LAUF_MAX = 64;

// Bytes a string's text cannot simply pass: the end quote, a backslash,
// control characters and the start of a multi-byte sequence.
constexpr struct Besonders {
    bool b[256] = {};
    constexpr Besonders()
    {
        for (int c = 0; c < 256; ++c)
            b[c] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
    }
    constexpr bool operator[](unsigned char c) const { return b[c]; }
} BESONDERS;

// One value as it stands in the message: a string between its quotes (raw,
// escapes undecoded), a number, or a literal.
struct Wert {
    enum Art { TEXT, ZAHL, LITERAL } art = LITERAL;
    std::string_view roh;
    bool escapes = false;  // a string with a backslash
    bool ascii = true;     // a string of bytes below 0x80 only
};

// A reader for exactly what we publish, in one pass and without copies: one
// object whose values are strings, numbers, true, false or null. Anything
// nested, a key twice, trailing bytes, bytes that are not UTF-8 or any
// deviation from JSON's grammar rejects the whole message.
class Leser {
public:
    explicit Leser(std::string_view s) : p_(s.data()), e_(s.data() + s.size()) {}

    // The values of FELDER that the message has (roh empty for those it lacks).
    bool objekt(Wert (&werte)[BEKANNT], uint32_t& gesehen)
    {
        gesehen = 0;
        std::string_view fremde[FREMDE_MAX];
        std::forward_list<std::string> fremde_text;  // decoded ones, rare
        size_t n_fremde = 0;
        size_t erwartet = 0;  // ours come in FELDER's order: that one is tried first
        leer();
        if (!zeichen('{'))
            return false;
        leer();
        if (!zeichen('}')) {
            for (;;) {
                Wert k, w;
                leer();
                if (!text(k))
                    return false;
                leer();
                if (!zeichen(':'))
                    return false;
                leer();
                if (!wert(w))
                    return false;
                std::string klar;
                const std::string_view schluessel = k.escapes ? (klar = entschluesseln(k.roh), std::string_view(klar)) : k.roh;
                size_t f = erwartet < BEKANNT && FELDER[erwartet] == schluessel ? erwartet : BEKANNT;
                for (size_t i = 0; f == BEKANNT && i < BEKANNT; ++i)
                    if (FELDER[i] == schluessel)
                        f = i;
                if (f < BEKANNT) {
                    if (gesehen & (1u << f))
                        return false;
                    gesehen |= 1u << f;
                    werte[f] = w;
                    erwartet = f + 1;
                } else {
                    for (size_t i = 0; i < n_fremde; ++i)
                        if (fremde[i] == schluessel)
                            return false;
                    if (n_fremde == FREMDE_MAX)
                        return false;
                    if (k.escapes) {
                        fremde_text.push_front(std::move(klar));
                        fremde[n_fremde] = fremde_text.front();
                    } else {
                        fremde[n_fremde] = schluessel;
                    }
                    ++n_fremde;
                }
                leer();
                if (zeichen('}'))
                    break;
                if (!zeichen(','))
                    return false;
            }
        }
        leer();
        return p_ == e_;
    }

    // A string's text with its escapes decoded; only for one that was read.
    static std::string entschluesseln(std::string_view roh)
    {
        std::string out;
        out.reserve(roh.size());
        for (size_t i = 0; i < roh.size(); ++i) {
            if (roh[i] != '\\') {
                out += roh[i];
                continue;
            }
            const char e = roh[++i];
            switch (e) {
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                char32_t cp = hex4(roh, i + 1);
                i += 4;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (hex4(roh, i + 3) - 0xDC00);
                    i += 6;
                }
                utf8(out, cp);
                break;
            }
            default: out += e; break;  // " \ /
            }
        }
        return out;
    }

private:
    bool ende() const { return p_ >= e_; }
    char jetzt() const { return *p_; }
    bool zeichen(char c)
    {
        if (ende() || jetzt() != c)
            return false;
        ++p_;
        return true;
    }
    void leer()
    {
        // Ours has none: one comparison for the usual case.
        while (p_ < e_ && static_cast<unsigned char>(*p_) <= ' '
               && (jetzt() == ' ' || jetzt() == '\t' || jetzt() == '\n' || jetzt() == '\r'))
            ++p_;
    }
    bool wort(std::string_view w)
    {
        if (size_t(e_ - p_) < w.size() || std::string_view(p_, w.size()) != w)
            return false;
        p_ += w.size();
        return true;
    }
    bool ziffern()
    {
        const char* anfang = p_;
        while (!ende() && jetzt() >= '0' && jetzt() <= '9')
            ++p_;
        return p_ > anfang;
    }

    bool wert(Wert& w)
    {
        if (ende())
            return false;
        switch (jetzt()) {
        case '"': return text(w);
        case 't': return wort("true");
        case 'f': return wort("false");
        case 'n': return wort("null");
        default: w.art = Wert::ZAHL; return zahl(w.roh);
        }
    }

    bool zahl(std::string_view& out)
    {
        const char* anfang = p_;
        zeichen('-');
        if (zeichen('0')) {
        } else if (ende() || jetzt() < '1' || jetzt() > '9' || !ziffern()) {
            return false;
        }
        if (zeichen('.') && !ziffern())
            return false;
        if (zeichen('e') || zeichen('E')) {
            if (!zeichen('+'))
                zeichen('-');
            if (!ziffern())
                return false;
        }
        out = std::string_view(anfang, size_t(p_ - anfang));
        return true;
    }

    static int hex(char c)
    {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    }
    // The four hex digits at s[i], or -1.
    static int32_t hex4(std::string_view s, size_t i)
    {
        if (i + 4 > s.size())
            return -1;
        int32_t wert = 0;
        for (size_t k = i; k < i + 4; ++k) {
            const int z = hex(s[k]);
            if (z < 0)
                return -1;
            wert = wert * 16 + z;
        }
        return wert;
    }

    // Writes one to four bytes, six payload bits in each continuation byte: U+00FC becomes C3 BC.
    // Surrogates must be combined or refused before this.
    static void utf8(std::string& out, char32_t cp)
    {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // A string, checked: its bytes are UTF-8, it holds no raw control
    // character, its escapes are JSON's and no surrogate stands alone.
    bool text(Wert& w)
    {
        if (!zeichen('"'))
            return false;
        w.art = Wert::TEXT;
        const char* anfang = p_;
        for (;;) {
            // Plain bytes first, in a tight loop: most of a message is text.
            const char* p = p_;
            while (p < e_ && !BESONDERS[static_cast<unsigned char>(*p)])
                ++p;
            p_ = p;
            if (ende())
                return false;
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                w.roh = std::string_view(anfang, size_t(p_ - anfang));
                ++p_;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                const size_t n = utf8_seq(std::string_view(p_, size_t(e_ - p_)), 0);
                if (!n)
                    return false;
                w.ascii = false;
                p_ += n;
                continue;
            }
            ++p_;
            if (c != '\\')
                continue;
            w.escapes = true;
            if (ende())
                return false;
            const char e = *p_++;
            switch (e) {
            case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
            case 'u': {
                const int32_t hoch = hex4(rest(), 0);
                if (hoch < 0 || (hoch >= 0xDC00 && hoch <= 0xDFFF))
                    return false;
                p_ += 4;
                if (hoch >= 0xD800 && hoch <= 0xDBFF) {
                    if (!wort("\\u"))
                        return false;
                    const int32_t tief = hex4(rest(), 0);
                    if (tief < 0xDC00 || tief > 0xDFFF)
                        return false;
                    p_ += 4;
                }
                break;
            }
            default: return false;
            }
        }
    }

    std::string_view rest() const { return std::string_view(p_, size_t(e_ - p_)); }

    const char* p_;
    const char* e_;
};

// A whole number from 0 to `max`, written without sign, fraction or exponent.
bool ganzzahl(const Wert& w, uint64_t max, uint64_t& wert)
{
    if (w.art != Wert::ZAHL || w.roh.empty() || w.roh.size() > 16)
        return false;
    wert = 0;
    for (const char c : w.roh) {
        if (c < '0' || c > '9')
            return false;
        wert = wert * 10 + uint64_t(c - '0');
    }
    return wert <= max;
}

// A string value's text: the message's own bytes unless it has escapes.
std::string_view text_von(const Wert& w, std::string& puffer)
{
    if (!w.escapes)
        return w.roh;
    puffer = Leser::entschluesseln(w.roh);
    return puffer;
}

// The telegram in `nutzlast` from the receiver in `thema` below `vorne`; its
// place in `gefolgte` in `r`, its run in `lauf` (in the message or `puffer`).
bool lesen(std::string_view thema, std::string_view nutzlast, std::string_view vorne,
           const std::vector<std::string>& gefolgte, Gefolgt& g, size_t& r, std::string_view& lauf,
           std::string& puffer)
{
    static const std::string HINTEN = "/" + std::string(TELEGRAMM);
    if (nutzlast.size() > GEFOLGT_MAX_BYTES || thema.size() <= vorne.size() + HINTEN.size()
        || thema.substr(0, vorne.size()) != vorne || thema.substr(thema.size() - HINTEN.size()) != HINTEN)
        return false;
    const std::string_view empfaenger = thema.substr(vorne.size(), thema.size() - vorne.size() - HINTEN.size());
    r = 0;
    while (r < gefolgte.size() && gefolgte[r] != empfaenger)
        ++r;
    if (r == gefolgte.size())
        return false;
    Wert werte[BEKANNT];
    uint32_t gesehen;
    if (!Leser(nutzlast).objekt(werte, gesehen) || (gesehen & TELEGRAMM_PFLICHT) != TELEGRAMM_PFLICHT)
        return false;
    for (const TelegrammFeld f : {T_ZEIT, T_LAUF, T_NAME})
        if (werte[f].art != Wert::TEXT)
            return false;
    uint64_t nr, adresse, status, rufart, signal;
    std::string zeit_puffer;
    unsigned ms;
    if (!ganzzahl(werte[T_NR], NR_MAX, nr) || !ganzzahl(werte[T_ADRESSE], UINT32_MAX, adresse)
        || !ganzzahl(werte[T_STATUS], 255, status) || !ganzzahl(werte[T_RUFART], 255, rufart)
        || !ganzzahl(werte[T_SIGNAL], 255, signal) || !iso_zeit_lesen(text_von(werte[T_ZEIT], zeit_puffer), g.t.zeit, ms))
        return false;
    lauf = text_von(werte[T_LAUF], puffer);
    if (lauf.empty() || lauf.size() > LAUF_MAX)
        return false;
    // A name holds no control characters (the overview keys rows by name and a zero byte).
    if (werte[T_NAME].ascii && !werte[T_NAME].escapes) {
        g.name.assign(werte[T_NAME].roh);
    } else {
        std::string klar;
        const std::optional<std::string> cp1252 = utf8_to_cp1252(std::string(text_von(werte[T_NAME], klar)));
        if (!cp1252 || std::any_of(cp1252->begin(), cp1252->end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
            return false;
        g.name = *cp1252;
    }
    g.empfaenger = gefolgte[r];
    g.nr = nr;
    g.t.ms = uint16_t(ms);
    g.t.adresse = uint32_t(adresse);
    g.t.status = uint8_t(status);
    g.t.modus = uint8_t(rufart);
    g.t.rssi = uint8_t(signal);
    return true;
}

} // namespace

bool iso_zeit_lesen(std::string_view s, time_t& zeit, unsigned& ms)
{
    // Exactly as iso_zeit() writes it: YYYY-MM-DDTHH:MM:SS.mmm+HH:MM
    static constexpr std::string_view FORM = "0000-00-00T00:00:00.000+00:00";
    if (s.size() != FORM.size())
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i], f = FORM[i];
        if (f == '0' ? unsigned(c - '0') > 9 : c != f && !(i == 23 && c == '-'))
            return false;
    }
    const auto zahl = [&s](size_t von, size_t n) {
        unsigned w = 0;
        for (size_t i = von; i < von + n; ++i)
            w = w * 10 + unsigned(s[i] - '0');
        return w;
    };
    const unsigned jahr = zahl(0, 4), monat = zahl(5, 2), tag = zahl(8, 2), stunde = zahl(11, 2),
                   minute = zahl(14, 2), sekunde = zahl(17, 2), vs = zahl(24, 2), vm = zahl(27, 2);
    static constexpr unsigned MONATSTAGE[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (jahr < 1970 || monat < 1 || monat > 12 || tag < 1 || tag > MONATSTAGE[monat - 1] || stunde > 23
        || minute > 59 || sekunde > 60 || vs > 14 || vm > 59)
        return false;
    const int64_t versatz = (s[23] == '-' ? -1 : 1) * int64_t(vs * 3600 + vm * 60);
    zeit = time_t(tage_seit_1970(jahr, monat, tag) * 86400 + stunde * 3600 + minute * 60 + sekunde - versatz);
    ms = zahl(20, 3);
    return true;
}

std::vector<std::string> gefolgte_empfaenger(const BrokerEinstellungen& e)
{
    std::vector<std::string> namen;
    const std::string eigen = thema_teil(e.empfaenger);
    size_t anfang = 0;
    // With `<=` the part after the last comma is visited too; `anfang` then becomes size + 1 and
    // ends the loop.
    while (anfang <= e.folgen.size()) {
        size_t ende = e.folgen.find(',', anfang);
        if (ende == std::string::npos)
            ende = e.folgen.size();
        std::string name = e.folgen.substr(anfang, ende - anfang);
        // For a name of blanks only, the search returns npos and the erase empties it, so the next
        // erase is harmless and the name is skipped.
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        anfang = ende + 1;
        if (name.empty())
            continue;
        // Converted before comparing, since names are matched in the form they have in a topic.
        // Our own receiver and repetitions drop out, and the order of the setting is kept.
        name = thema_teil(name);
        if (name != eigen && std::find(namen.begin(), namen.end(), name) == namen.end())
            namen.push_back(name);
    }
    return namen;
}

std::vector<std::string> gefolgte_themen(const BrokerEinstellungen& e)
{
    std::vector<std::string> themen;
    for (const std::string& r : gefolgte_empfaenger(e))
        themen.push_back(empfaenger_thema(e.standort, r, TELEGRAMM));
    return themen;
}

std::optional<Gefolgt> gefolgt_lesen(std::string_view thema, std::string_view nutzlast, const std::string& standort,
                                     const std::vector<std::string>& gefolgte)
{
    Gefolgt g;
    size_t r;
    std::string_view lauf;
    std::string puffer;
    if (!lesen(thema, nutzlast, standort_thema(standort), gefolgte, g, r, lauf, puffer))
        return std::nullopt;
    g.lauf = lauf;
    return g;
}

Empfangsschlange::Empfangsschlange(std::string standort, std::vector<std::string> gefolgte)
    : vorne_(standort_thema(standort)), gefolgte_(std::move(gefolgte)), laeufe_(gefolgte_.size())
{
}

void Empfangsschlange::nachricht(std::string_view thema, std::string_view nutzlast)
{
    const auto jetzt = std::chrono::system_clock::now().time_since_epoch();
    nachricht(thema, nutzlast, std::chrono::duration_cast<std::chrono::milliseconds>(jetzt).count());
}

void Empfangsschlange::nachricht(std::string_view thema, std::string_view nutzlast, int64_t jetzt_ms)
{
    Gefolgt g;
    size_t r;
    std::string_view lauf;
    std::string puffer;
    if (!lesen(thema, nutzlast, vorne_, gefolgte_, g, r, lauf, puffer)) {
        ++abgewiesen_;
        return;
    }
    // A clock far ahead would keep its participants from ever being overdue.
    if (int64_t(g.t.zeit) * 1000 + g.t.ms > jetzt_ms + ZUKUNFT_MS) {
        ++zukunft_;
        return;
    }
    if (!neu(r, lauf, g.nr)) {
        ++doppelt_;
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (wartend_.size() < MAX)
        wartend_.push_back(std::move(g));
    else
        ++abgewiesen_;
}

bool Empfangsschlange::neu(size_t r, std::string_view lauf, uint64_t nr)
{
    std::vector<Lauf>& laeufe = laeufe_[r];
    auto l = std::find_if(laeufe.begin(), laeufe.end(), [&](const Lauf& x) { return x.name == lauf; });
    if (l == laeufe.end()) {
        // A run first heard: what it sent before is none of our count.
        if (laeufe.size() == LAEUFE_MAX)
            laeufe.erase(std::min_element(laeufe.begin(), laeufe.end(),
                                          [](const Lauf& a, const Lauf& b) { return a.benutzt < b.benutzt; }));
        laeufe.push_back({std::string(lauf), nr, {}, ++benutzt_});
        return true;
    }
    l->benutzt = ++benutzt_;
    if (nr > l->hoechste) {
        if (nr > l->hoechste + 1) {
            if (l->luecken.size() == LUECKEN_MAX)
                l->luecken.erase(l->luecken.begin());
            l->luecken.emplace_back(l->hoechste + 1, nr - 1);
            fehlend_ += nr - 1 - l->hoechste;
        }
        l->hoechste = nr;
        return true;
    }
    // Late, after a gap: taken once, and no longer missing.
    auto lu = std::upper_bound(l->luecken.begin(), l->luecken.end(), nr,
                               [](uint64_t n, const std::pair<uint64_t, uint64_t>& p) { return n < p.first; });
    if (lu == l->luecken.begin() || (--lu)->second < nr)
        return false;
    --fehlend_;
    if (lu->first == lu->second)
        l->luecken.erase(lu);
    else if (nr == lu->first)
        ++lu->first;
    else if (nr == lu->second)
        --lu->second;
    else if (l->luecken.size() < LUECKEN_MAX) {
        const uint64_t bis = lu->second;
        lu->second = nr - 1;
        l->luecken.insert(lu + 1, {nr + 1, bis});
    } else {
        // No room to split it: the rest of it above stays missing, forgotten.
        lu->second = nr - 1;
    }
    return true;
}

std::vector<Gefolgt> Empfangsschlange::abholen()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Moves the telegrams out in order of arrival. Emptying the queue under the same lock ensures
    // that each one is collected once and none arriving in between is lost.
    std::vector<Gefolgt> alle(std::make_move_iterator(wartend_.begin()), std::make_move_iterator(wartend_.end()));
    wartend_.clear();
    return alle;
}
