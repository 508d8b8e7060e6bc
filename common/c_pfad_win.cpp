/*
 * Tries the long name in the ANSI code page first, then the short name through the same lossless
 * conversion; empty means neither worked.
 */
#include "common/c_pfad.h"

#include <windows.h>

namespace {

// `wide` in the ANSI code page, empty when a character does not fit it.
std::string ansi(const std::wstring& wide)
{
    BOOL ersetzt = FALSE;
    // Without WC_NO_BEST_FIT_CHARS a lookalike character could slip in and name another file.
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &ersetzt);
    if (n <= 0 || ersetzt)
        return std::string();
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, out.data(), n, nullptr, &ersetzt);
    out.resize(size_t(n) - 1);
    return ersetzt ? std::string() : out;
}

} // namespace

std::string c_pfad(const Pfad& pfad)
{
    const std::string lang = ansi(pfad.native());
    if (!lang.empty())
        return lang;
    const DWORD n = GetShortPathNameW(pfad.c_str(), nullptr, 0);
    if (n == 0)
        return std::string();
    std::wstring kurz(n, L'\0');
    const DWORD m = GetShortPathNameW(pfad.c_str(), kurz.data(), n);
    // On success m leaves out the terminating null, so m >= n means the buffer was too small.
    if (m == 0 || m >= n)
        return std::string();
    kurz.resize(m);
    return ansi(kurz);
}
