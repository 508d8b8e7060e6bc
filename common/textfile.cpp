#include "common/textfile.h"

#include <cstdio>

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
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
}

namespace {

// Reads the file in pieces, handing each to `stueck`; false when it cannot be
// opened or read, or when `stueck` says stop.
bool stueckweise_lesen(const Pfad& path, const std::function<bool(const char*, size_t)>& stueck)
{
    std::FILE* f = datei_lesen_oeffnen(path);
    if (!f)
        return false;
    char buf[65536];
    size_t n;
    bool ok = true;
    while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
        ok = stueck(buf, n);
    ok = ok && !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace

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
    const bool ok = !zu_viel && stueckweise_lesen(path, [&](const char* p, size_t n) {
        zu_viel = out.size() + n > grenze;
        if (!zu_viel)
            out.append(p, n);
        return !zu_viel;
    });
    if (zu_gross)
        *zu_gross = zu_viel;
    if (!ok) {
        out.clear();
        out.shrink_to_fit();
        return false;
    }
    textmodus_lesen(out);
    return true;
}

bool text_zeilen_lesen(const Pfad& path, size_t zeile_max,
                       const std::function<void(const std::string&)>& zeile)
{
    std::string aktuell;
    // A CR is held back until the next byte shows whether it belongs to CR LF.
    bool cr = false, ende = false;
    const auto anhaengen = [&](char c) {
        if (aktuell.size() < zeile_max)
            aktuell += c;
    };
    const bool ok = stueckweise_lesen(path, [&](const char* p, size_t n) {
        for (size_t i = 0; i < n && !ende; ++i) {
            const char c = p[i];
            if (c == '\x1a') {
                ende = true;
                break;
            }
            if (cr && c != '\n')
                anhaengen('\r');
            cr = c == '\r';
            if (c == '\n') {
                zeile(aktuell);
                aktuell.clear();
            } else if (!cr) {
                anhaengen(c);
            }
        }
        return !ende;
    });
    if (!ok && !ende)
        return false;
    if (cr)
        anhaengen('\r');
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
