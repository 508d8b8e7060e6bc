#include "common/datei.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

std::FILE* datei_neu_oeffnen(const Pfad& pfad)
{
    const int fd = open(pfad.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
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
        return Pfad(xdg) / "zev-datalogger";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return Pfad(home) / ".local/share/zev-datalogger";
    return Pfad();
}
