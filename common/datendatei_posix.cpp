#include "common/datei.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "common/programm.h"

namespace {

std::FILE* oeffnen(const Pfad& pfad, int art, mode_t modus)
{
    const int fd = open(pfad.c_str(), art, modus);
    if (fd < 0)
        return nullptr;
    std::FILE* f = fdopen(fd, "ab");
    if (!f) {
        const int fehler = errno;
        close(fd);
        errno = fehler;
    }
    return f;
}

} // namespace

std::FILE* datei_neu_oeffnen(const Pfad& pfad)
{
    return oeffnen(pfad, O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
}

std::FILE* sperrdatei_oeffnen(const Pfad& pfad)
{
    return oeffnen(pfad, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool datei_sperren(std::FILE* f)
{
    // flock, not fcntl locks: those of a process are lost when any of its
    // descriptors of the file closes, and they are not exclusive within it.
    return flock(fileno(f), LOCK_EX | LOCK_NB) == 0;
}

bool datei_gesperrt(const Pfad& pfad)
{
    const int fd = open(pfad.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool gesperrt = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return gesperrt;
}

bool datei_kuerzen(std::FILE* f, uint64_t laenge)
{
    return std::fflush(f) == 0 && ftruncate(fileno(f), off_t(laenge)) == 0;
}

bool datei_auf_platte(std::FILE* f)
{
    // A file system that cannot sync (EINVAL) still has the bytes.
    return std::fflush(f) == 0 && (fdatasync(fileno(f)) == 0 || errno == EINVAL);
}

Pfad daten_ordner()
{
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return Pfad(xdg) / ZEV_PROGRAMM;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return Pfad(home) / ".local/share/" ZEV_PROGRAMM;
    return Pfad();
}
