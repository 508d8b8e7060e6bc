#include "common/datei.h"

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/cgroup_posix.h"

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
// longer runs. Anything else in the folder is never touched. Names are taken
// relative to the open folder, as a folder near the path limit leaves no room
// for a longer name than the target's.
void verwaiste_temporaere_entfernen(int ordner)
{
    const int kopie = dup(ordner);
    DIR* eintraege = kopie >= 0 ? fdopendir(kopie) : nullptr;
    if (!eintraege) {
        if (kopie >= 0)
            close(kopie);
        return;
    }
    while (const dirent* e = readdir(eintraege)) {
        const char* name = e->d_name;
        if (std::strncmp(name, TEMP_ANFANG, sizeof TEMP_ANFANG - 1) != 0)
            continue;
        char* rest = nullptr;
        const long pid = std::strtol(name + sizeof TEMP_ANFANG - 1, &rest, 10);
        const bool muster = pid > 0 && rest[0] == '-' && std::strlen(rest) == 7;
        struct stat st;
        if (muster && fstatat(ordner, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
            && kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            unlinkat(ordner, name, 0);
    }
    closedir(eintraege);
}

// Creates a new temporary in the open folder, exclusively, so that no other
// file is ever overwritten by it; -1 (errno set) when the folder takes none.
int temporaere_anlegen(int ordner, std::string& name)
{
    const char zeichen[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint64_t zufall = 0;
    if (getrandom(&zufall, sizeof zufall, GRND_NONBLOCK) != ssize_t(sizeof zufall))
        zufall = uint64_t(time(nullptr)) ^ uint64_t(uintptr_t(&name));
    for (int versuch = 0; versuch < 100; ++versuch) {
        name = TEMP_ANFANG + std::to_string(getpid()) + "-";
        for (int i = 0; i < 6; ++i) {
            zufall = zufall * 6364136223846793005ULL + 1442695040888963407ULL;
            name += zeichen[(zufall >> 33) % (sizeof zeichen - 1)];
        }
        const int fd = openat(ordner, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Runs `schreiben` on an open descriptor and closes it; true when every byte
// reached the disk.
bool schreiben_und_schliessen(int fd, const std::function<bool(std::FILE*)>& schreiben)
{
    std::FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        if (fd >= 0)
            close(fd);
        return false;
    }
    bool ok = schreiben(f);
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    return std::fclose(f) == 0 && ok;
}

// Reserves the disk's room for the first `n` bytes of the file without
// changing a byte of it or its size, so that writing them cannot run out of
// space. False, with the file as it was, when there is no room.
bool platz_reservieren(int fd, const struct stat& alt, off_t n)
{
    if (n == 0 || fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, n) == 0)
        return true;
    // A file system that cannot reserve: the C library writes a zero byte
    // into every block not yet holding data, which leaves the old bytes as
    // they are, and the disk confirms the blocks.
    if (errno == EOPNOTSUPP && posix_fallocate(fd, 0, n) == 0 && fsync(fd) == 0)
        return true;
    // Frees what was reserved before the disk ran full; the times stay the old ones.
    if (ftruncate(fd, alt.st_size) == 0) {
        const timespec zeiten[2] = {alt.st_atim, alt.st_mtim};
        futimens(fd, zeiten);
    }
    return false;
}

// The folder takes no new file, but the file itself may be written: then it
// is written in place, as a plain write would do, yet only once the new
// content is whole in memory and its room on the disk is reserved, so that a
// full disk leaves the old bytes as they were.
bool an_ort_schreiben(const Pfad& pfad, const std::function<bool(std::FILE*)>& schreiben)
{
    const int neu = memfd_create("zev-speichern", MFD_CLOEXEC);
    if (neu < 0)
        return false;
    struct stat inhalt{}, alt{};
    int fd = -1;
    bool ok = schreiben_und_schliessen(dup(neu), schreiben) && fstat(neu, &inhalt) == 0;
    if (ok) {
        // Reading lets the C library reserve room where the file system cannot.
        fd = open(pfad.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            fd = open(pfad.c_str(), O_WRONLY | O_CLOEXEC);
        ok = fd >= 0 && fstat(fd, &alt) == 0 && platz_reservieren(fd, alt, inhalt.st_size);
    }
    for (off_t pos = 0; ok && pos < inhalt.st_size;)
        ok = sendfile(fd, neu, &pos, size_t(inhalt.st_size - pos)) > 0;
    ok = ok && ftruncate(fd, inhalt.st_size) == 0 && fsync(fd) == 0;
    if (fd >= 0)
        ok = close(fd) == 0 && ok;
    close(neu);
    return ok;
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
    const Pfad ordner_pfad = pfad.has_parent_path() ? pfad.parent_path() : Pfad(".");
    const std::string name = pfad.filename().string();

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

    // The temporary is made, written and renamed relative to its folder: its
    // name is longer than a short target's, and the whole path might not fit.
    int ordner = open(ordner_pfad.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (ordner < 0)
        // A folder that may not be listed still takes files.
        ordner = open(ordner_pfad.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (ordner < 0)
        return false;
    verwaiste_temporaere_entfernen(ordner);
    std::string tmp;
    const int fd = temporaere_anlegen(ordner, tmp);
    if (fd < 0) {
        const bool an_ort = vorhanden && (errno == EACCES || errno == EPERM || errno == EROFS);
        close(ordner);
        return an_ort && an_ort_schreiben(pfad, schreiben);
    }
    if (vorhanden) {
        // Owner and group only where the process may set them.
        if (fchown(fd, alt.st_uid, alt.st_gid) != 0 && fchown(fd, uid_t(-1), alt.st_gid) != 0) {
        }
        fchmod(fd, alt.st_mode & 07777);
    } else {
        // A new file gets the mode a plain write gives it, not the temporary's 0600.
        fchmod(fd, 0666 & ~aktuelle_umask());
    }
    bool ok = schreiben_und_schliessen(fd, schreiben)
              && renameat(ordner, tmp.c_str(), ordner, name.c_str()) == 0;
    if (ok)
        // Without this a power loss right after "saved" may lose the new name.
        fsync(ordner);
    else
        unlinkat(ordner, tmp.c_str(), 0);
    close(ordner);
    return ok;
}

uint64_t speicher_verfuegbar()
{
    // A container or a service may have far less than the machine: its
    // control groups' limits end the process long before the machine is full.
    const uint64_t grenze = cgroup_speicher_frei("/");
    std::ifstream meminfo("/proc/meminfo");
    for (std::string zeile; std::getline(meminfo, zeile);)
        if (zeile.compare(0, 13, "MemAvailable:") == 0)
            return std::min(grenze, uint64_t(std::strtoull(zeile.c_str() + 13, nullptr, 10)) * 1024);
    return std::min(grenze, uint64_t(sysconf(_SC_AVPHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE)));
}
