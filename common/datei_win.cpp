#include "common/datei.h"

#include <algorithm>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <iterator>
#include <string>
#include <vector>
#include <windows.h>

#include <psapi.h>

namespace {

// Our temporaries are ".zev-<pid>-XXXXXX": short, so a target name near the
// path limit still saves, and the pid tells whose they are.
const wchar_t TEMP_ANFANG[] = L".zev-";

// The file an open handle leads to, links followed by the system; `pfad`
// itself when the system cannot say.
Pfad endgueltiger_pfad(HANDLE h, const Pfad& pfad)
{
    std::wstring puffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(h, puffer.data(), DWORD(puffer.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0)
            return pfad;
        if (n < puffer.size()) {
            puffer.resize(n);
            break;
        }
        puffer.resize(n + 1);
    }
    // Without the \\?\ prefix, which not every file function takes.
    if (puffer.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        return L"\\\\" + puffer.substr(8);
    if (puffer.compare(0, 4, L"\\\\?\\") == 0)
        return puffer.substr(4);
    return puffer;
}

bool prozess_laeuft(DWORD pid)
{
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!h)
        // Access denied means it runs under another user.
        return GetLastError() == ERROR_ACCESS_DENIED;
    const bool laeuft = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return laeuft;
}

// Temporaries of ours that a save killed half-way left behind: their pid no
// longer runs. Anything else in the folder is never touched.
void verwaiste_temporaere_entfernen(const Pfad& ordner)
{
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(ordner, ec)) {
        const std::wstring name = e.path().filename().wstring();
        if (name.compare(0, std::size(TEMP_ANFANG) - 1, TEMP_ANFANG) != 0)
            continue;
        wchar_t* rest = nullptr;
        const unsigned long pid = std::wcstoul(name.c_str() + std::size(TEMP_ANFANG) - 1, &rest, 10);
        const bool muster = pid > 0 && rest[0] == L'-' && std::wcslen(rest) == 7;
        if (muster && e.is_regular_file(ec) && !prozess_laeuft(DWORD(pid)))
            DeleteFileW(e.path().c_str());
    }
}

// Creates a new temporary in `ordner`, exclusively, so that no other file is
// ever overwritten by it.
HANDLE temporaere_anlegen(const Pfad& ordner, Pfad& tmp, DWORD zugriff = GENERIC_WRITE,
                          DWORD art = FILE_ATTRIBUTE_NORMAL)
{
    const std::wstring anfang = TEMP_ANFANG + std::to_wstring(GetCurrentProcessId()) + L"-";
    const wchar_t zeichen[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned long long zufall = GetTickCount64() ^ (ULONG_PTR(&tmp) << 8);
    for (int versuch = 0; versuch < 100; ++versuch) {
        std::wstring name = anfang;
        for (int i = 0; i < 6; ++i) {
            zufall = zufall * 6364136223846793005ULL + 1442695040888963407ULL;
            name += zeichen[(zufall >> 33) % 36];
        }
        tmp = ordner / name;
        HANDLE h = CreateFileW(tmp.c_str(), zugriff, 0, nullptr, CREATE_NEW, art, nullptr);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return h;
    }
    return INVALID_HANDLE_VALUE;
}

// Runs `schreiben` on an open handle and closes it; true when every byte
// reached the disk.
bool schreiben_und_schliessen(HANDLE h, const std::function<bool(std::FILE*)>& schreiben)
{
    const int fd = _open_osfhandle(intptr_t(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return false;
    }
    std::FILE* f = _fdopen(fd, "wb");
    if (!f) {
        _close(fd);
        return false;
    }
    bool ok = schreiben(f);
    ok = std::fflush(f) == 0 && ok;
    ok = FlushFileBuffers(h) && ok;
    return std::fclose(f) == 0 && ok;
}

// Reserves the disk's room for the first `n` bytes of the file without
// changing a byte of it or its size, so that writing them cannot run out of
// space. False, with the file as it was, when there is no room.
bool platz_reservieren(HANDLE h, LARGE_INTEGER n)
{
    FILE_STANDARD_INFO info;
    if (!GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info))
        return false;
    // A smaller allocation than the file's would cut it: only ever grown.
    if (n.QuadPart <= info.AllocationSize.QuadPart)
        return true;
    FILE_ALLOCATION_INFO neu;
    neu.AllocationSize = n;
    return SetFileInformationByHandle(h, FileAllocationInfo, &neu, sizeof neu);
}

bool umkopieren(HANDLE von, HANDLE nach)
{
    std::vector<char> puffer(1 << 16);
    for (;;) {
        DWORD gelesen = 0, geschrieben = 0;
        if (!ReadFile(von, puffer.data(), DWORD(puffer.size()), &gelesen, nullptr))
            return false;
        if (gelesen == 0)
            return true;
        if (!WriteFile(nach, puffer.data(), gelesen, &geschrieben, nullptr) || geschrieben != gelesen)
            return false;
    }
}

// The folder takes no new file, but the file itself may be written: then it
// is written in place, as a plain write would do, yet only once the new
// content is whole in the system's temporary folder and the disk has
// reserved its room, so that a full disk leaves the old bytes as they were.
bool an_ort_schreiben(const Pfad& pfad, const std::function<bool(std::FILE*)>& schreiben)
{
    std::wstring temp(MAX_PATH + 1, L'\0');
    const DWORD laenge = GetTempPathW(DWORD(temp.size()), temp.data());
    if (laenge == 0 || laenge > temp.size())
        return false;
    temp.resize(laenge);
    Pfad tmp;
    // Gone with its last handle, also when the program dies meanwhile.
    HANDLE neu = temporaere_anlegen(temp, tmp, GENERIC_READ | GENERIC_WRITE,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
    if (neu == INVALID_HANDLE_VALUE)
        return false;
    HANDLE kopie = nullptr;
    LARGE_INTEGER groesse{}, anfang{};
    bool ok = DuplicateHandle(GetCurrentProcess(), neu, GetCurrentProcess(), &kopie, 0, FALSE,
                              DUPLICATE_SAME_ACCESS)
              && schreiben_und_schliessen(kopie, schreiben) && GetFileSizeEx(neu, &groesse);
    HANDLE direkt = INVALID_HANDLE_VALUE;
    if (ok) {
        direkt = CreateFileW(pfad.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        ok = direkt != INVALID_HANDLE_VALUE && platz_reservieren(direkt, groesse);
    }
    ok = ok && SetFilePointerEx(neu, anfang, nullptr, FILE_BEGIN) && umkopieren(neu, direkt)
         && SetFilePointerEx(direkt, groesse, nullptr, FILE_BEGIN) && SetEndOfFile(direkt)
         && FlushFileBuffers(direkt);
    if (direkt != INVALID_HANDLE_VALUE)
        ok = CloseHandle(direkt) && ok;
    CloseHandle(neu);
    return ok;
}

} // namespace

std::FILE* datei_lesen_oeffnen(const Pfad& pfad)
{
    // Shared like the C runtime's fopen, so a file another program has open still reads.
    HANDLE h = CreateFileW(pfad.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return nullptr;
    // A folder does not open here at all; a device or a pipe is no disk file.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return nullptr;
    }
    const int fd = _open_osfhandle(intptr_t(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, "rb");
    if (!f)
        _close(fd);
    return f;
}

bool datei_ersetzen(const Pfad& ziel, const std::function<bool(std::FILE*)>& schreiben)
{
    Pfad pfad = ziel;
    // An existing file is replaced only if the user may write it, decided by
    // the system as for a plain write (a read-only file is refused); the
    // system follows a link to the file it leads to, which is then replaced.
    const DWORD attribute = GetFileAttributesW(ziel.c_str());
    const bool vorhanden = attribute != INVALID_FILE_ATTRIBUTES;
    if (vorhanden) {
        if (attribute & FILE_ATTRIBUTE_DIRECTORY)
            return false;
        HANDLE probe = CreateFileW(ziel.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE)
            return false;
        pfad = endgueltiger_pfad(probe, ziel);
        CloseHandle(probe);
    }
    const Pfad ordner = pfad.has_parent_path() ? pfad.parent_path() : Pfad(L".");

    verwaiste_temporaere_entfernen(ordner);
    Pfad tmp;
    HANDLE h = temporaere_anlegen(ordner, tmp);
    if (h == INVALID_HANDLE_VALUE)
        return vorhanden && GetLastError() == ERROR_ACCESS_DENIED && an_ort_schreiben(pfad, schreiben);
    if (schreiben_und_schliessen(h, schreiben)) {
        // ReplaceFileW keeps the old file's security settings and attributes;
        // where it cannot (another volume, a file system without them), a move.
        if (vorhanden && ReplaceFileW(pfad.c_str(), tmp.c_str(), nullptr,
                                      REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
            return true;
        if (MoveFileExW(tmp.c_str(), pfad.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
    }
    DeleteFileW(tmp.c_str());
    return false;
}

namespace {

uint64_t rest(uint64_t grenze, uint64_t genutzt)
{
    return grenze > genutzt ? grenze - genutzt : 0;
}

// What the limits of the job object the process runs in still leave (a
// service, a container, a sandbox may set them): UINT64_MAX without one.
uint64_t job_speicher_frei()
{
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION job{};
    if (!QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &job, sizeof job, nullptr))
        return UINT64_MAX;
    const DWORD grenzen = job.BasicLimitInformation.LimitFlags;
    uint64_t frei = UINT64_MAX;
    if (grenzen & JOB_OBJECT_LIMIT_PROCESS_MEMORY) {
        PROCESS_MEMORY_COUNTERS_EX prozess{};
        prozess.cb = sizeof prozess;
        const bool bekannt = K32GetProcessMemoryInfo(
            GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&prozess), sizeof prozess);
        frei = rest(job.ProcessMemoryLimit, bekannt ? prozess.PrivateUsage : 0);
    }
    if (grenzen & JOB_OBJECT_LIMIT_JOB_MEMORY) {
        // The job's use now where the system tells it, else its peak, which is never less.
        JOBOBJECT_LIMIT_VIOLATION_INFORMATION verletzung{};
        const uint64_t genutzt = QueryInformationJobObject(nullptr, JobObjectLimitViolationInformation,
                                                           &verletzung, sizeof verletzung, nullptr)
                                     ? verletzung.JobMemory
                                     : job.PeakJobMemoryUsed;
        frei = std::min<uint64_t>(frei, rest(job.JobMemoryLimit, genutzt));
    }
    return frei;
}

} // namespace

uint64_t speicher_verfuegbar()
{
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    // Unknown: then no bound rather than refusing every file.
    const uint64_t frei = GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : UINT64_MAX;
    return std::min(frei, job_speicher_frei());
}
