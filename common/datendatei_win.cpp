/*
 * Opens files for appending, locks, shortens and flushes them, and finds the user's data folder.
 * Both openers share one helper that turns a descriptor into a stream, so the caller has only the
 * stream to close. Taking a lock and probing for one go through the same function and so meet on
 * the same byte.
 */
#include "common/datei.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "common/programm.h"

namespace {

std::FILE* oeffnen(const Pfad& pfad, int art)
{
    const int fd = _wopen(pfad.c_str(), art, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return nullptr;
    std::FILE* f = _wfdopen(fd, L"ab");
    if (!f) {
        // _close may overwrite errno, and the caller should see why the stream failed.
        const int fehler = errno;
        _close(fd);
        errno = fehler;
    }
    return f;
}

} // namespace

std::FILE* datei_neu_oeffnen(const Pfad& pfad)
{
    // Through a descriptor: the C runtime's fopen does not know "x" everywhere.
    return oeffnen(pfad, _O_WRONLY | _O_CREAT | _O_EXCL | _O_APPEND | _O_BINARY | _O_NOINHERIT);
}

std::FILE* sperrdatei_oeffnen(const Pfad& pfad)
{
    return oeffnen(pfad, _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY | _O_NOINHERIT);
}

namespace {

// The lock covers one byte far beyond any real end of file: Windows locks
// keep others from the bytes they cover, and the file must stay readable.
constexpr DWORD SPERRE_HOCH = 0x7fffffff;

bool sperre_setzen(HANDLE h)
{
    // OffsetHigh holds the upper 32 bits, so the locked byte is at 0x7fffffff00000000.
    OVERLAPPED ort{};
    ort.OffsetHigh = SPERRE_HOCH;
    return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ort) != 0;
}

} // namespace

bool datei_sperren(std::FILE* f)
{
    return sperre_setzen(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))));
}

bool datei_gesperrt(const Pfad& pfad)
{
    const HANDLE h = CreateFileW(pfad.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    // Probes by taking the lock itself; it must be given back at the same offset and length.
    const bool frei = sperre_setzen(h);
    if (frei) {
        OVERLAPPED ort{};
        ort.OffsetHigh = SPERRE_HOCH;
        UnlockFileEx(h, 0, 1, 0, &ort);
    }
    CloseHandle(h);
    return !frei;
}

bool datei_kuerzen(std::FILE* f, uint64_t laenge)
{
    // Flushed first, or buffered bytes would land after the cut.
    return std::fflush(f) == 0 && _chsize_s(_fileno(f), static_cast<long long>(laenge)) == 0;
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
    // The empty wide literal makes the joined literal wide.
    return Pfad(lokal) / L"" ZEV_PRODUKT;
}
