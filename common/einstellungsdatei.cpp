/*
 * Decides whether a settings text can be read, without changing or storing any of it. A leading
 * byte order mark is dropped, then the whole text is checked for NUL bytes and valid UTF-8, and
 * only then is it split at line feeds and judged line by line. The first failure ends the check.
 */
#include "common/einstellungsdatei.h"

namespace {

bool utf8_gueltig(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n;
        unsigned wert;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 could only start overlong forms, so two-byte sequences need no check below.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            wert = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            wert = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            wert = c & 0x07;
        } else {
            return false;
        }
        // i + n is the sequence's last byte, so one cut off by the end is refused.
        if (i + n >= s.size())
            return false;
        for (size_t k = 1; k <= n; ++k) {
            const unsigned char f = static_cast<unsigned char>(s[i + k]);
            if ((f & 0xC0) != 0x80)
                return false;
            // Six bits per byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
            wert = (wert << 6) | (f & 0x3F);
        }
        // Overlong forms, surrogates and beyond U+10FFFF.
        if ((n == 2 && wert < 0x800) || (n == 3 && wert < 0x10000) || (wert >= 0xD800 && wert <= 0xDFFF)
            || wert > 0x10FFFF)
            return false;
        i += n + 1;
    }
    return true;
}

bool zeile_lesbar(std::string_view z)
{
    const size_t anfang = z.find_first_not_of(" \t\r");
    if (anfang == std::string_view::npos)
        return true;
    z.remove_prefix(anfang);
    if (z[0] == ';' || z[0] == '#')
        return true;
    if (z[0] == '[') {
        // The name may hold escaped characters; after its end only a comment.
        size_t i = 1;
        // A backslash skips the next character, so `[a\]b]` ends at the second bracket; a trailing
        // one may step past the end.
        while (i < z.size() && z[i] != ']')
            i += z[i] == '\\' ? 2 : 1;
        if (i >= z.size())
            return false;
        const size_t rest = z.find_first_not_of(" \t\r", i + 1);
        return rest == std::string_view::npos || z[rest] == ';' || z[rest] == '#';
    }
    const size_t gleich = z.find('=');
    if (gleich == std::string_view::npos)
        return false;
    const std::string_view schluessel = z.substr(0, gleich);
    // Leading blanks are gone already, so `=40` leaves an empty key and is refused.
    return schluessel.find_first_not_of(" \t") != std::string_view::npos;
}

} // namespace

bool einstellungen_lesbar(std::string_view inhalt)
{
    if (inhalt.substr(0, 3) == "\xEF\xBB\xBF")
        inhalt.remove_prefix(3);
    if (inhalt.find('\0') != std::string_view::npos || !utf8_gueltig(inhalt))
        return false;
    while (!inhalt.empty()) {
        const size_t ende = inhalt.find('\n');
        if (!zeile_lesbar(inhalt.substr(0, ende)))
            return false;
        if (ende == std::string_view::npos)
            break;
        inhalt.remove_prefix(ende + 1);
    }
    return true;
}
