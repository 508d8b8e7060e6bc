/*
 * Checks the telegrams of other receivers that arrive from the broker and queues them for the
 * overview. `gefolgt_lesen` tests size, topic, receiver and encoding before a strict JSON reader
 * splits the message into fields, whose types and ranges are then checked one by one. A message
 * failing any step is dropped whole, so no half-filled telegram gets through. `Empfangsschlange`
 * puts this behind a mutex: one side delivers messages, the other collects all waiting telegrams
 * at once, and refused ones are counted.
 */
#include "broker/empfang.h"

#include <algorithm>
#include <map>

#include "broker/nachricht.h"
#include "common/cp1252.h"
#include "common/ortszeit.h"

namespace {

// One value of a flat object; numbers are kept as their text.
struct Wert {
    // Only TEXT and ZAHL fill `text`; for the other kinds the kind itself is the value.
    enum Art { TEXT, ZAHL, WAHR, FALSCH, NICHTS } art = NICHTS;
    std::string text;
};

// A reader for exactly what we publish: one object whose values are strings,
// numbers, true, false or null. Anything nested, a key twice, trailing bytes
// or any deviation from JSON's grammar rejects the whole message.
class Leser {
public:
    // Keeps only a view, so the message must outlive the reader. The fields it fills are copies
    // and may outlive both.
    explicit Leser(std::string_view s) : s_(s) {}

    // After false, `felder` may hold the members read before the error and must not be used.
    bool objekt(std::map<std::string, Wert>& felder)
    {
        leer();
        if (!zeichen('{'))
            return false;
        leer();
        // The empty object is settled before the loop. Inside it a key must follow each comma, so
        // `{"a":1,}` is rejected.
        if (!zeichen('}')) {
            for (;;) {
                // Fresh in each pass, because `text()` appends to its argument.
                std::string schluessel;
                Wert w;
                leer();
                if (!text(schluessel))
                    return false;
                leer();
                if (!zeichen(':'))
                    return false;
                leer();
                // `emplace` does not replace an existing key; its false result is what detects a
                // key given twice.
                if (!wert(w) || !felder.emplace(std::move(schluessel), std::move(w)).second)
                    return false;
                leer();
                if (zeichen('}'))
                    break;
                if (!zeichen(','))
                    return false;
            }
        }
        leer();
        // Anything but white space after the closing brace leaves `i_` short of the end and
        // rejects the message.
        return i_ == s_.size();
    }

private:
    bool ende() const { return i_ >= s_.size(); }
    // Does no bounds check; callers test `ende()` first.
    char jetzt() const { return s_[i_]; }
    bool zeichen(char c)
    {
        if (ende() || jetzt() != c)
            return false;
        ++i_;
        return true;
    }
    void leer()
    {
        while (!ende() && (jetzt() == ' ' || jetzt() == '\t' || jetzt() == '\n' || jetzt() == '\r'))
            ++i_;
    }
    bool wort(std::string_view w)
    {
        // Near the end `substr` returns fewer characters, so a truncated word simply differs. On a
        // mismatch the position stays put.
        if (s_.substr(i_, w.size()) != w)
            return false;
        i_ += w.size();
        return true;
    }
    bool ziffern()
    {
        const size_t anfang = i_;
        while (!ende() && jetzt() >= '0' && jetzt() <= '9')
            ++i_;
        return i_ > anfang;
    }

    bool wert(Wert& w)
    {
        if (ende())
            return false;
        switch (jetzt()) {
        case '"': w.art = Wert::TEXT; return text(w.text);
        case 't': w.art = Wert::WAHR; return wort("true");
        case 'f': w.art = Wert::FALSCH; return wort("false");
        case 'n': w.art = Wert::NICHTS; return wort("null");
        // Whatever starts no other kind is tried as a number, so a nested '{' or '[' fails there.
        default: w.art = Wert::ZAHL; return zahl(w.text);
        }
    }

    bool zahl(std::string& out)
    {
        const size_t anfang = i_;
        zeichen('-');
        // A leading zero stands alone: of "012" only "0" is taken, and the "12" left over then
        // fails where a comma or brace is due.
        if (zeichen('0')) {
        } else if (ende() || jetzt() < '1' || jetzt() > '9' || !ziffern()) {
            return false;
        }
        if (zeichen('.') && !ziffern())
            return false;
        if (zeichen('e') || zeichen('E')) {
            // At most one sign: the minus is tried only when there was no plus.
            if (!zeichen('+'))
                zeichen('-');
            if (!ziffern())
                return false;
        }
        // Kept as written, so that `ganzzahl` can tell 5 from 5.0 or 5e0.
        out.assign(s_.substr(anfang, i_ - anfang));
        return true;
    }

    bool hex4(unsigned& wert)
    {
        // One check for all four digits, which makes the unchecked reads in the loop valid.
        if (i_ + 4 > s_.size())
            return false;
        wert = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            const int z = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (z < 0)
                return false;
            wert = wert * 16 + unsigned(z);
        }
        return true;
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

    // A string's raw bytes pass as they are (the whole message was checked
    // to be UTF-8); escapes are decoded, a lone surrogate rejects.
    bool text(std::string& out)
    {
        if (!zeichen('"'))
            return false;
        for (;;) {
            if (ende())
                return false;
            const char c = s_[i_++];
            if (c == '"')
                return true;
            // The cast matters where char is signed: bytes from 0x80 on would be negative there
            // and non-ASCII text would be rejected.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (ende())
                return false;
            const char e = s_[i_++];
            switch (e) {
            case '"': case '\\': case '/': out += e; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned hoch;
                // A low surrogate may not come first; it is valid only as the second half of a
                // pair.
                if (!hex4(hoch) || (hoch >= 0xDC00 && hoch <= 0xDFFF))
                    return false;
                char32_t cp = hoch;
                if (hoch >= 0xD800 && hoch <= 0xDBFF) {
                    unsigned tief;
                    if (!wort("\\u") || !hex4(tief) || tief < 0xDC00 || tief > 0xDFFF)
                        return false;
                    cp = 0x10000 + ((hoch - 0xD800) << 10) + (tief - 0xDC00);
                }
                utf8(out, cp);
                break;
            }
            default: return false;
            }
        }
    }

    std::string_view s_;
    size_t i_ = 0;
};

// A whole number from 0 to `max`, written without sign, fraction or exponent.
bool ganzzahl(const std::map<std::string, Wert>& felder, const char* feld, uint64_t max, uint64_t& wert)
{
    const auto it = felder.find(feld);
    if (it == felder.end() || it->second.art != Wert::ZAHL)
        return false;
    const std::string& t = it->second.text;
    // Ten digits are enough for the largest 32-bit value, 4294967295, and cannot overflow
    // `stoull`. The digit test also refuses "-1", "1.0" and "1e3".
    if (t.empty() || t.size() > 10 || t.find_first_not_of("0123456789") != std::string::npos)
        return false;
    wert = std::stoull(t);
    return wert <= max;
}

// Null when the field is absent or not a string. The pointer leads into the map and is valid only
// while that entry exists.
const std::string* text_feld(const std::map<std::string, Wert>& felder, const char* feld)
{
    const auto it = felder.find(feld);
    return it == felder.end() || it->second.art != Wert::TEXT ? nullptr : &it->second.text;
}

} // namespace

// Leaves `zeit` and `ms` untouched when it returns false.
bool iso_zeit_lesen(std::string_view s, time_t& zeit, unsigned& ms)
{
    // Exactly as iso_zeit() writes it: YYYY-MM-DDTHH:MM:SS.mmm+HH:MM
    static constexpr std::string_view FORM = "0000-00-00T00:00:00.000+00:00";
    if (s.size() != FORM.size())
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool ziffer = s[i] >= '0' && s[i] <= '9';
        // A '0' in the pattern stands for any digit and position 23 for either sign; every other
        // character must match exactly.
        if (FORM[i] == '0' ? !ziffer : i == 23 ? s[i] != '+' && s[i] != '-' : s[i] != FORM[i])
            return false;
    }
    // Needs no check of its own, because the loop above has established that these positions hold
    // digits.
    const auto zahl = [&s](size_t von, size_t n) {
        unsigned w = 0;
        for (size_t i = von; i < von + n; ++i)
            w = w * 10 + unsigned(s[i] - '0');
        return w;
    };
    const unsigned jahr = zahl(0, 4), monat = zahl(5, 2), tag = zahl(8, 2), stunde = zahl(11, 2),
                   minute = zahl(14, 2), sekunde = zahl(17, 2), vs = zahl(24, 2), vm = zahl(27, 2);
    static constexpr unsigned MONATSTAGE[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Second 60 is let through for a leap second and counts as the first second of the next
    // minute.
    if (jahr < 1970 || monat < 1 || monat > 12 || tag < 1 || tag > MONATSTAGE[monat - 1] || stunde > 23
        || minute > 59 || sekunde > 60 || vs > 14 || vm > 59)
        return false;
    // Local time is ahead of UTC by a positive offset, so it is subtracted: 05:53:59+01:00 gives
    // 3600 here and the time 04:53:59 UTC.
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

// The topics have the form that `gefolgt_lesen` takes apart again; a change to one needs the same
// change in the other.
std::vector<std::string> gefolgte_themen(const BrokerEinstellungen& e)
{
    std::vector<std::string> themen;
    for (const std::string& r : gefolgte_empfaenger(e))
        themen.push_back("zev/" + thema_teil(e.standort) + "/" + r + "/telegramm");
    return themen;
}

std::optional<Gefolgt> gefolgt_lesen(std::string_view thema, std::string_view nutzlast, const std::string& standort,
                                     const std::vector<std::string>& gefolgte)
{
    // The size limit comes first, so an oversized message costs no copying or parsing.
    if (nutzlast.size() > GEFOLGT_MAX_BYTES)
        return std::nullopt;
    const std::string vorne = "zev/" + thema_teil(standort) + "/", hinten = "/telegramm";
    // With `<=` an empty receiver name is refused, and prefix and suffix cannot overlap, which
    // keeps the length computed below positive.
    if (thema.size() <= vorne.size() + hinten.size() || thema.substr(0, vorne.size()) != vorne
        || thema.substr(thema.size() - hinten.size()) != hinten)
        return std::nullopt;
    Gefolgt g;
    g.empfaenger = thema.substr(vorne.size(), thema.size() - vorne.size() - hinten.size());
    // The name must match a followed one exactly. This also excludes names with further slashes
    // unless the list contains them.
    if (std::find(gefolgte.begin(), gefolgte.end(), g.empfaenger) == gefolgte.end())
        return std::nullopt;
    // Every string, keys included, must be UTF-8.
    if (!utf8_to_cp1252(std::string(nutzlast)))
        return std::nullopt;
    std::map<std::string, Wert> felder;
    if (!Leser(nutzlast).objekt(felder))
        return std::nullopt;
    uint64_t adresse, status, rufart, signal;
    const std::string* zeit = text_feld(felder, "zeit");
    const std::string* name = text_feld(felder, "name");
    unsigned ms;
    // Evaluation stops at the first failure, so the numbers are read below only when each has been
    // set, and `zeit` is dereferenced only after its null check. Fields not asked for here are
    // ignored.
    if (!ganzzahl(felder, "adresse", UINT32_MAX, adresse) || !ganzzahl(felder, "status", 255, status)
        || !ganzzahl(felder, "rufart", 255, rufart) || !ganzzahl(felder, "signal", 255, signal) || !zeit || !name
        || !iso_zeit_lesen(*zeit, g.t.zeit, ms))
        return std::nullopt;
    // A name holds no control characters (the overview keys rows by name and a zero byte).
    const std::optional<std::string> cp1252 = utf8_to_cp1252(*name);
    if (!cp1252 || std::any_of(cp1252->begin(), cp1252->end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return std::nullopt;
    g.name = *cp1252;
    // The narrowing casts lose nothing: the limits above match the target types, and three digits
    // of milliseconds reach 999 at most.
    g.t.ms = uint16_t(ms);
    g.t.adresse = uint32_t(adresse);
    g.t.status = uint8_t(status);
    g.t.modus = uint8_t(rufart);
    g.t.rssi = uint8_t(signal);
    return g;
}

Empfangsschlange::Empfangsschlange(std::string standort, std::vector<std::string> gefolgte)
    : standort_(std::move(standort)), gefolgte_(std::move(gefolgte))
{
}

void Empfangsschlange::nachricht(std::string_view thema, std::string_view nutzlast)
{
    // Parsing happens before the lock is taken, so a slow message does not hold up `abholen`.
    std::optional<Gefolgt> g = gefolgt_lesen(thema, nutzlast, standort_, gefolgte_);
    if (g) {
        std::lock_guard<std::mutex> lock(mutex_);
        // When the queue is full the new telegram is dropped and counted as refused; those already
        // waiting stay.
        if (wartend_.size() < MAX) {
            wartend_.push_back(std::move(*g));
            return;
        }
    }
    ++abgewiesen_;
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
