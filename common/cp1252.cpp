#include "common/cp1252.h"

namespace {

// Code points of 0x80..0x9F; the five undefined bytes map to their C1 controls.
const char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are enough here: the code points come from single bytes or the table, whose largest
// is 0x2122. The byte 0x80, for example, becomes 0x20AC and is written as E2 82 AC.
void put_utf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void put_cp1252(std::string& out, unsigned char b)
{
    put_utf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char32_t(b));
}

// The Windows-1252 byte of a code point, '?' for none.
char cp1252_byte(char32_t cp)
{
    // 0x80 to 0x9F must go through the table: U+0081 is found there, U+0080 is not and becomes
    // '?'.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    for (unsigned k = 0; k < 32; ++k)
        if (kHigh[k] == cp)
            return static_cast<char>(0x80 + k);
    return '?';
}

} // namespace

size_t utf8_seq(std::string_view s, size_t i)
{
    const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = at(i);
    size_t len;
    char32_t cp, min;
    if (b >= 0xC2 && b <= 0xDF) { len = 2; cp = b & 0x1F; min = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { len = 3; cp = b & 0x0F; min = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { len = 4; cp = b & 0x07; min = 0x10000; }
    else return 0;
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (at(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

std::string cp1252_to_utf8(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes)
        put_cp1252(out, static_cast<unsigned char>(c));
    return out;
}

std::string utf8_lenient(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
        } else if (size_t len = utf8_seq(bytes, i)) {
            out.append(bytes, i, len);
            i += len;
        } else {
            put_cp1252(out, b);
            // Only one byte is consumed, so the next may still start a valid sequence.
            ++i;
        }
    }
    return out;
}

std::optional<std::string> utf8_to_cp1252(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        const size_t len = utf8_seq(utf8, i);
        if (!len)
            return std::nullopt;
        // Keeps the lead byte's payload bits: the mask is 0x1F, 0x0F or 0x07 for a length of 2, 3
        // or 4.
        char32_t cp = b & (0x7F >> len);
        for (size_t k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += cp1252_byte(cp);
        i += len;
    }
    return out;
}
