#include "calllog/log_suche.h"

#include <algorithm>
#include <cstdio>

#include "common/ortszeit.h"

namespace {

// The stamp's form: "2024/03/05 14:07:09".
constexpr size_t STEMPEL_LAENGE = 19;

uint32_t klein(uint32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130)
            return 'i';
        if (c == 0x178)
            return 0xFF;
        const bool gerade_gross = (c < 0x138) || (c >= 0x14A && c < 0x178);
        const bool ungerade_gross = (c >= 0x139 && c < 0x149) || (c >= 0x179 && c < 0x17F);
        if ((gerade_gross && c % 2 == 0) || (ungerade_gross && c % 2 == 1))
            return c + 1;
        return c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if (c == 0x1E9E)
        return 0xDF;
    return c;
}

void utf8_anhaengen(uint32_t c, std::string& aus)
{
    if (c < 0x80) {
        aus += char(c);
    } else if (c < 0x800) {
        aus += char(0xC0 | c >> 6);
        aus += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        aus += char(0xE0 | c >> 12);
        aus += char(0x80 | (c >> 6 & 0x3F));
        aus += char(0x80 | (c & 0x3F));
    } else {
        aus += char(0xF0 | c >> 18);
        aus += char(0x80 | (c >> 12 & 0x3F));
        aus += char(0x80 | (c >> 6 & 0x3F));
        aus += char(0x80 | (c & 0x3F));
    }
}

std::string_view ohne_blanks_vorn(std::string_view text)
{
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

bool ziffern(std::string_view text, size_t von, size_t n, unsigned& wert)
{
    wert = 0;
    if (von + n > text.size())
        return false;
    for (size_t i = von; i < von + n; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        wert = wert * 10 + unsigned(text[i] - '0');
    }
    return true;
}

bool sieht_wie_stempel_aus(std::string_view s)
{
    if (s.size() < STEMPEL_LAENGE)
        return false;
    for (size_t i = 0; i < STEMPEL_LAENGE; ++i) {
        const char c = s[i];
        const char form = "dddd/dd/dd dd:dd:dd"[i];
        if (form == 'd' ? (c < '0' || c > '9') : c != form)
            return false;
    }
    return true;
}

// The calendar time whose local time reads this stamp.
time_t stempel_zeit(const std::string& s)
{
    unsigned j, mo, t, h, mi, se;
    ziffern(s, 0, 4, j);
    ziffern(s, 5, 2, mo);
    ziffern(s, 8, 2, t);
    ziffern(s, 11, 2, h);
    ziffern(s, 14, 2, mi);
    ziffern(s, 17, 2, se);
    const int64_t als_utc = tage_seit_1970(j, mo, t) * 86400 + int64_t(h) * 3600 + mi * 60 + se;
    // The offset at the moment itself, found in two steps around a change of it.
    time_t zeit = time_t(als_utc - ortsversatz(time_t(als_utc)));
    zeit = time_t(als_utc - ortsversatz(zeit));
    return zeit;
}

unsigned tage_im_monat(unsigned jahr, unsigned monat)
{
    static const unsigned tage[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool schalt = (jahr % 4 == 0 && jahr % 100 != 0) || jahr % 400 == 0;
    return monat == 2 && schalt ? 29 : tage[monat - 1];
}

} // namespace

void klein_anhaengen(std::string_view utf8, std::string& aus)
{
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            aus += char(b >= 'A' && b <= 'Z' ? b + 32 : b);
            ++i;
            continue;
        }
        const size_t n = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
        uint32_t c = n == 4 ? b & 0x07 : n == 3 ? b & 0x0F : b & 0x1F;
        bool gut = n != 0 && i + n <= utf8.size();
        for (size_t k = 1; gut && k < n; ++k) {
            const unsigned char f = static_cast<unsigned char>(utf8[i + k]);
            gut = (f & 0xC0) == 0x80;
            c = c << 6 | (f & 0x3F);
        }
        if (!gut) {
            aus += char(b);
            ++i;
            continue;
        }
        utf8_anhaengen(klein(c), aus);
        i += n;
    }
}

std::string klein(std::string_view utf8)
{
    std::string aus;
    klein_anhaengen(utf8, aus);
    return aus;
}

std::optional<std::string> zeitpunkt_lesen(std::string_view text, bool ende)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    unsigned jahr, monat, tag;
    size_t pos;
    if (text.size() >= 10 && text[4] == '/' && text[7] == '/' && ziffern(text, 0, 4, jahr) &&
        ziffern(text, 5, 2, monat) && ziffern(text, 8, 2, tag)) {
        pos = 10;
    } else if (text.size() >= 10 && text[2] == '.' && text[5] == '.' && ziffern(text, 0, 2, tag) &&
               ziffern(text, 3, 2, monat) && ziffern(text, 6, 4, jahr)) {
        pos = 10;
    } else {
        return std::nullopt;
    }
    unsigned stunde = ende ? 23 : 0, minute = ende ? 59 : 0, sekunde = ende ? 59 : 0;
    if (pos < text.size()) {
        size_t p = pos;
        while (p < text.size() && text[p] == ' ')
            ++p;
        if (p == pos || !ziffern(text, p, 2, stunde) || p + 5 > text.size() || text[p + 2] != ':' ||
            !ziffern(text, p + 3, 2, minute))
            return std::nullopt;
        p += 5;
        sekunde = ende ? 59 : 0;
        if (p < text.size()) {
            if (text[p] != ':' || !ziffern(text, p + 1, 2, sekunde) || p + 3 != text.size())
                return std::nullopt;
        }
    }
    if (jahr < 2000 || jahr > 2255 || monat < 1 || monat > 12 || tag < 1 || tag > tage_im_monat(jahr, monat) ||
        stunde > 23 || minute > 59 || sekunde > 59)
        return std::nullopt;
    char stempel[32];
    std::snprintf(stempel, sizeof stempel, "%04u/%02u/%02u %02u:%02u:%02u", jahr, monat, tag, stunde, minute, sekunde);
    return std::string(stempel);
}

LogSuche::LogSuche(Suchkriterien kriterien)
    : k_(std::move(kriterien)), nadel_(klein(k_.ganze_zelle ? ohne_blanks_vorn(k_.text) : k_.text)), namen_(NAMEN_MAX, 0), rufarten_(256 * 256, 0),
      adressen_(1 << 14)
{
    adresse_moeglich_ = std::all_of(nadel_.begin(), nadel_.end(), [](char c) { return c == ' ' || (c >= '0' && c <= '9'); });
    if (k_.von)
        von_ = stempel_zeit(*k_.von);
    if (k_.bis)
        bis_ = stempel_zeit(*k_.bis);
}

size_t LogSuche::weiter(const LogRows& rows, size_t hoechstens)
{
    if (leerungen_ != rows.clearings()) {
        // The rows looked at hold other texts now.
        leerungen_ = rows.clearings();
        treffer_.clear();
        gelesen_ = 0;
    }
    const size_t von = gelesen_, bis = std::min(rows.size(), von + std::min(hoechstens, rows.size()));
    rows.for_each_row(von, bis, [&](size_t i, const Telegramm* t, bool rot) {
        if (passt(rows, i, t, rot))
            treffer_.push_back(i);
    });
    gelesen_ = bis;
    return bis - von;
}

bool LogSuche::passt(const LogRows& rows, size_t zeile, const Telegramm* t, bool rot)
{
    if (k_.nur_rote && !rot)
        return false;
    if (t) {
        if ((von_ && t->zeit < *von_) || (bis_ && t->zeit > *bis_))
            return false;
        return text_passt(*t);
    }
    // A row of text: a loaded one, a connection row or a blank one.
    if (von_ || bis_) {
        if (!zeit_passt(rows.cell_view(zeile, 0, platz_)))
            return false;
    }
    if (nadel_.empty())
        return !(rows.cell_empty(zeile, 0) && rows.cell_empty(zeile, 1) && rows.cell_empty(zeile, 2) &&
                 rows.cell_empty(zeile, 3));
    for (int spalte = 1; spalte < LogRows::COLS; ++spalte)
        if (text_passt(rows.cell_view(zeile, spalte, platz_)))
            return true;
    return false;
}

bool LogSuche::text_passt(std::string_view zelle)
{
    gefaltet_.clear();
    klein_anhaengen(zelle, gefaltet_);
    return enthalten(gefaltet_);
}

bool LogSuche::enthalten(std::string_view gefaltet) const
{
    if (!k_.ganze_zelle)
        return gefaltet.find(nadel_) != std::string_view::npos;
    // The address cell is right-aligned.
    return ohne_blanks_vorn(gefaltet) == nadel_;
}

bool LogSuche::text_passt(const Telegramm& t)
{
    if (nadel_.empty())
        return true;
    int8_t& name = namen_[t.name % NAMEN_MAX];
    if (name == 0)
        name = text_passt(name_text(t.name)) ? 1 : 2;
    if (name == 1)
        return true;
    int8_t& rufart = rufarten_[size_t(t.modus) << 8 | t.status];
    if (rufart == 0)
        rufart = text_passt(rufart_text(t.modus, t.status)) ? 1 : 2;
    if (rufart == 1)
        return true;
    return adresse_moeglich_ && adresse_passt(t.adresse, t.status);
}

bool LogSuche::adresse_passt(uint32_t adresse, uint8_t status)
{
    // A site has a few thousand senders: most rows find theirs among those
    // seen lately, the others render the cell.
    const uint64_t schluessel = uint64_t(1) << 40 | uint64_t(adresse) << 8 | status;
    Adressprobe& probe = adressen_[(adresse * 2654435761u ^ status) % adressen_.size()];
    if (probe.schluessel != schluessel) {
        probe.schluessel = schluessel;
        probe.passt = enthalten(adresse_text(adresse, status));
    }
    return probe.passt;
}

bool LogSuche::zeit_passt(std::string_view stempel) const
{
    if (!sieht_wie_stempel_aus(stempel))
        return false;
    const std::string_view s = stempel.substr(0, STEMPEL_LAENGE);
    return (!k_.von || s >= *k_.von) && (!k_.bis || s <= *k_.bis);
}

std::optional<size_t> LogSuche::nach(size_t zeile) const
{
    const auto it = std::upper_bound(treffer_.begin(), treffer_.end(), zeile);
    if (it == treffer_.end())
        return std::nullopt;
    return size_t(it - treffer_.begin());
}

std::optional<size_t> LogSuche::vor(size_t zeile) const
{
    const auto it = std::lower_bound(treffer_.begin(), treffer_.end(), zeile);
    if (it == treffer_.begin())
        return std::nullopt;
    return size_t(it - treffer_.begin()) - 1;
}

std::optional<size_t> LogSuche::bei(size_t zeile) const
{
    const auto it = std::lower_bound(treffer_.begin(), treffer_.end(), zeile);
    if (it == treffer_.end() || *it != zeile)
        return std::nullopt;
    return size_t(it - treffer_.begin());
}
