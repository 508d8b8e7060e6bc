#include "common/datei.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Our temporaries are ".zev-<pid>-XXXXXX": short, so a target name near the
// 255-byte limit still saves, and the pid tells whose they are.
const char TEMP_ANFANG[] = ".zev-";

// Follows links (also one whose target does not exist yet), so the file a
// link points to is the one written, not the link.
Pfad link_folgen(Pfad pfad)
{
    for (int i = 0; i < 40; ++i) {
        struct stat st;
        if (lstat(pfad.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        std::string ziel(size_t(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = readlink(pfad.c_str(), ziel.data(), ziel.size());
        if (n <= 0 || size_t(n) >= ziel.size())
            break;
        ziel.resize(size_t(n));
        pfad = Pfad(ziel).is_absolute() ? Pfad(ziel) : pfad.parent_path() / ziel;
    }
    return pfad;
}

mode_t aktuelle_umask()
{
    // Read without changing it: umask() itself would race with other threads.
    std::ifstream status("/proc/self/status");
    for (std::string zeile; std::getline(status, zeile);)
        if (zeile.compare(0, 6, "Umask:") == 0)
            return mode_t(std::strtoul(zeile.c_str() + 6, nullptr, 8));
    return 022;
}

// Temporaries of ours that a save killed half-way left behind: their pid no
// longer runs. Anything else in the folder is never touched.
void verwaiste_temporaere_entfernen(const Pfad& ordner)
{
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(ordner, ec)) {
        const std::string name = e.path().filename().string();
        if (name.compare(0, sizeof TEMP_ANFANG - 1, TEMP_ANFANG) != 0)
            continue;
        char* rest = nullptr;
        const long pid = std::strtol(name.c_str() + sizeof TEMP_ANFANG - 1, &rest, 10);
        const bool muster = pid > 0 && rest[0] == '-' && std::strlen(rest) == 7;
        if (muster && e.is_regular_file(ec) && kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            unlink(e.path().c_str());
    }
}

bool ordner_syncen(const Pfad& ordner)
{
    const int fd = open(ordner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

// Runs `schreiben` on an open descriptor and closes it; true when every byte
// reached the disk.
bool schreiben_und_schliessen(int fd, const std::function<bool(std::FILE*)>& schreiben)
{
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        return false;
    }
    bool ok = schreiben(f);
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    return std::fclose(f) == 0 && ok;
}

} // namespace

std::FILE* datei_lesen_oeffnen(const Pfad& pfad)
{
    // Non-blocking, so that opening a FIFO without a writer cannot hang.
    const int fd = open(pfad.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    std::FILE* f = fdopen(fd, "rb");
    if (!f)
        close(fd);
    return f;
}

bool datei_ersetzen(const Pfad& ziel, const std::function<bool(std::FILE*)>& schreiben)
{
    const Pfad pfad = link_folgen(ziel);
    const Pfad ordner = pfad.has_parent_path() ? pfad.parent_path() : Pfad(".");

    // An existing file is replaced only if the user may write it, decided by
    // the system as for a plain write (root may, a 0444 file is refused).
    struct stat alt;
    const bool vorhanden = stat(pfad.c_str(), &alt) == 0;
    if (vorhanden) {
        if (!S_ISREG(alt.st_mode))
            return false;
        const int probe = open(pfad.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0)
            return false;
        close(probe);
    }

    verwaiste_temporaere_entfernen(ordner);
    std::string muster = (ordner / (TEMP_ANFANG + std::to_string(getpid()) + "-XXXXXX")).string();
    const int fd = mkstemp(muster.data());
    if (fd < 0) {
        // The folder takes no new file, but the file itself may be written:
        // then it is written in place, as a plain write would do.
        if (!vorhanden || (errno != EACCES && errno != EPERM && errno != EROFS))
            return false;
        const int direkt = open(pfad.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        return direkt >= 0 && schreiben_und_schliessen(direkt, schreiben);
    }
    const Pfad tmp = muster;
    if (vorhanden) {
        // Owner and group only where the process may set them.
        if (fchown(fd, alt.st_uid, alt.st_gid) != 0 && fchown(fd, uid_t(-1), alt.st_gid) != 0) {
        }
        fchmod(fd, alt.st_mode & 07777);
    } else {
        // mkstemp makes 0600; a new file gets the mode a plain write gives it.
        fchmod(fd, 0666 & ~aktuelle_umask());
    }
    if (schreiben_und_schliessen(fd, schreiben) && rename(tmp.c_str(), pfad.c_str()) == 0) {
        // Without this a power loss right after "saved" may lose the new name.
        ordner_syncen(ordner);
        return true;
    }
    unlink(tmp.c_str());
    return false;
}

uint64_t speicher_verfuegbar()
{
    std::ifstream meminfo("/proc/meminfo");
    for (std::string zeile; std::getline(meminfo, zeile);)
        if (zeile.compare(0, 13, "MemAvailable:") == 0)
            return uint64_t(std::strtoull(zeile.c_str() + 13, nullptr, 10)) * 1024;
    return uint64_t(sysconf(_SC_AVPHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE));
}
