#include "common/textfile.h"

#include <cstdio>
#include <cstring>

void textmodus_lesen(std::string& bytes)
{
    // Compacts in place: the text never grows, so a log needs no second copy.
    size_t out = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1a')
            break;
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        bytes[out++] = c;
    }
    bytes.resize(out);
}

void textmodus_schreiben(const std::string& text, std::string& out)
{
    for (size_t i = 0;;) {
        const size_t lf = text.find('\n', i);
        out.append(text, i, lf - i);
        if (lf == std::string::npos)
            return;
        out += "\r\n";
        i = lf + 1;
    }
}

namespace {

// Reads the file's bytes in pieces, handing each to `stueck`, which answers
// false to stop; false when it cannot be opened or read.
bool roh_lesen(const Pfad& path, const std::function<bool(const char*, size_t)>& stueck)
{
    std::FILE* f = datei_lesen_oeffnen(path);
    if (!f)
        return false;
    std::string buf(size_t(1) << 18, '\0');
    size_t n;
    bool weiter = true;
    while (weiter && (n = std::fread(buf.data(), 1, buf.size(), f)) > 0)
        weiter = stueck(buf.data(), n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace

bool text_stueckweise_lesen(const Pfad& path, const std::function<bool(std::string_view)>& stueck)
{
    std::string text;
    // A CR is held back until the next byte shows whether it belongs to CR LF.
    bool cr = false, weiter = true, ende = false;
    const bool ok = roh_lesen(path, [&](const char* p, size_t n) {
        if (const void* sub = std::memchr(p, '\x1a', n)) {
            n = size_t(static_cast<const char*>(sub) - p);
            ende = true;
        }
        text.resize(n + 1);
        char* out = text.data();
        size_t k = 0;
        if (cr && n > 0 && p[0] != '\n')
            out[k++] = '\r';
        cr = cr && n == 0;
        // Runs between CRs are copied whole.
        for (size_t i = 0; i < n;) {
            const void* q = std::memchr(p + i, '\r', n - i);
            const size_t bis = q ? size_t(static_cast<const char*>(q) - p) : n;
            std::memcpy(out + k, p + i, bis - i);
            k += bis - i;
            if (bis == n)
                break;
            if (bis + 1 == n)
                cr = true;
            else if (p[bis + 1] != '\n')
                out[k++] = '\r';
            i = bis + 1;
        }
        weiter = stueck(std::string_view(out, k));
        return weiter && !ende;
    });
    if (ok && weiter && cr)
        stueck("\r");
    return ok;
}

bool text_lesen(const Pfad& path, std::string& out, uint64_t grenze, bool* zu_gross)
{
    out.clear();
    if (zu_gross)
        *zu_gross = false;
    // A file that says at once it is too large is not read at all; the rest is
    // read piece by piece and never past the bound, whatever its size claimed.
    std::error_code ec;
    const uintmax_t groesse = std::filesystem::file_size(path, ec);
    bool zu_viel = groesse > grenze && !ec;
    // Room for the whole file at once: a string that doubles as it grows
    // copies a large file several times and holds up to twice its size.
    if (!ec && !zu_viel)
        out.reserve(size_t(groesse));
    const bool ok = !zu_viel && text_stueckweise_lesen(path, [&](std::string_view s) {
        zu_viel = out.size() + s.size() > grenze;
        if (!zu_viel)
            out.append(s);
        return !zu_viel;
    });
    if (zu_gross)
        *zu_gross = zu_viel;
    if (!ok || zu_viel) {
        out.clear();
        out.shrink_to_fit();
        return false;
    }
    return true;
}

bool text_zeilen_lesen(const Pfad& path, size_t zeile_max,
                       const std::function<void(const std::string&)>& zeile)
{
    std::string aktuell;
    const bool ok = text_stueckweise_lesen(path, [&](std::string_view s) {
        for (char c : s) {
            if (c == '\n') {
                zeile(aktuell);
                aktuell.clear();
            } else if (aktuell.size() < zeile_max) {
                aktuell += c;
            }
        }
        return true;
    });
    if (!ok)
        return false;
    if (!aktuell.empty())
        zeile(aktuell);
    return true;
}

bool text_schreiben_stueckweise(const Pfad& path, const std::function<bool(std::string&)>& weiter)
{
    return datei_ersetzen(path, [&](std::FILE* f) {
        std::string stueck, bytes;
        for (bool mehr = true; mehr;) {
            stueck.clear();
            mehr = weiter(stueck);
            bytes.clear();
            textmodus_schreiben(stueck, bytes);
            if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
                return false;
        }
        return true;
    });
}

bool text_schreiben(const Pfad& path, const std::string& text)
{
    // Slices keep the CR LF copy small however long the text is.
    const size_t slice = 65536;
    size_t pos = 0;
    return text_schreiben_stueckweise(path, [&](std::string& stueck) {
        stueck.assign(text, pos, slice);
        pos += stueck.size();
        return pos < text.size();
    });
}
