#include "common/datei.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

std::FILE* datei_neu_oeffnen(const Pfad& pfad)
{
    // Through a descriptor: the C runtime's fopen does not know "x" everywhere.
    const int fd = _wopen(pfad.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_APPEND | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return nullptr;
    std::FILE* f = _wfdopen(fd, L"ab");
    if (!f) {
        const int fehler = errno;
        _close(fd);
        errno = fehler;
    }
    return f;
}

bool datei_auf_platte(std::FILE* f)
{
    return std::fflush(f) == 0 && _commit(_fileno(f)) == 0;
}

Pfad daten_ordner()
{
    const wchar_t* lokal = _wgetenv(L"LOCALAPPDATA");
    if (!lokal || !*lokal)
        return Pfad();
    return Pfad(lokal) / L"ZEV DataLogger";
}
