#include "common/textfile.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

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

bool text_lesen(const std::string& path, std::string& out)
{
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    // One allocation of the file's size, not a string that doubles as it grows.
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && st.st_size > 0)
        out.reserve(size_t(st.st_size));
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) {
        out.clear();
        return false;
    }
    textmodus_lesen(out);
    return true;
}

bool text_schreiben_stueckweise(const std::string& ziel,
                                const std::function<bool(std::string&)>& weiter)
{
    // A link is followed, so the file it points to is the one replaced, not the link.
    std::string path = ziel;
    if (char* echt = realpath(ziel.c_str(), nullptr)) {
        path = echt;
        std::free(echt);
    }
    // A temporary beside the target, so the final rename stays on one filesystem.
    const std::string tmp = path + ".tmp" + std::to_string(getpid());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return false;
    // The replacement keeps the permissions the old file had.
    struct stat alt;
    if (stat(path.c_str(), &alt) == 0)
        fchmod(fileno(f), alt.st_mode & 07777);
    std::string stueck, bytes;
    bool ok = true;
    for (bool mehr = true; ok && mehr;) {
        stueck.clear();
        mehr = weiter(stueck);
        bytes.clear();
        textmodus_schreiben(stueck, bytes);
        ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    ok = (std::fflush(f) == 0) && ok;
    ok = (fsync(fileno(f)) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (ok && std::rename(tmp.c_str(), path.c_str()) == 0)
        return true;
    std::remove(tmp.c_str());
    return false;
}

bool text_schreiben(const std::string& path, const std::string& text)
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
