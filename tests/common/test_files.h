#pragma once
// Small file helpers shared by the tests that write real files.
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// A new, empty folder in the system's temporary folder, named `anfang` (UTF-8)
// and a random number.
inline std::filesystem::path neuer_ordner(const std::string& anfang)
{
    std::random_device zufall;
    for (;;) {
        const std::filesystem::path pfad = std::filesystem::temp_directory_path() /
                                           std::filesystem::u8path(anfang + std::to_string(zufall()));
        if (std::filesystem::create_directory(pfad))
            return pfad;
    }
}

#ifdef _WIN32
// The variable that names the user's data folder.
constexpr const char* DATEN_VARIABLE = "LOCALAPPDATA";

// Sets (or with an empty value removes) a variable of this process; `wert` is UTF-8.
inline void umgebung_setzen(const char* name, const std::string& wert)
{
    const std::wstring w = std::filesystem::u8path(wert).wstring();
    _wputenv_s(std::filesystem::u8path(name).wstring().c_str(), w.c_str());
}

// Makes the file `groesse` bytes long without writing them (the C runtime's
// resize takes no more than 2 GiB here).
inline void gross_machen(const std::filesystem::path& pfad, uint64_t groesse)
{
    HANDLE h = CreateFileW(pfad.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER ende;
    ende.QuadPart = LONGLONG(groesse);
    if (h == INVALID_HANDLE_VALUE || !SetFilePointerEx(h, ende, nullptr, FILE_BEGIN) || !SetEndOfFile(h))
        throw std::runtime_error("cannot make the file large");
    CloseHandle(h);
}

// Names (UTF-8) that are no regular files and must never be read: a device.
inline std::vector<std::string> keine_dateien(const std::filesystem::path&)
{
    return {"NUL"};
}
#else
constexpr const char* DATEN_VARIABLE = "XDG_DATA_HOME";

inline void umgebung_setzen(const char* name, const std::string& wert)
{
    if (wert.empty())
        unsetenv(name);
    else
        setenv(name, wert.c_str(), 1);
}

inline void gross_machen(const std::filesystem::path& pfad, uint64_t groesse)
{
    std::filesystem::resize_file(pfad, groesse);
}

// A FIFO without a writer in `ordner` and an endless device.
inline std::vector<std::string> keine_dateien(const std::filesystem::path& ordner)
{
    const std::filesystem::path fifo = ordner / "fifo.csv";
    mkfifo(fifo.c_str(), 0600);
    return {fifo.u8string(), "/dev/zero"};
}

// Runs `pruefungen` in a child process, for checks that change what the
// process may do. The answer is the list of failed checks it reported.
inline std::vector<std::string> im_kindprozess(const std::function<std::vector<std::string>()>& pruefungen)
{
    int rohr[2];
    if (pipe(rohr) != 0)
        return {"pipe"};
    const pid_t kind = fork();
    if (kind == 0) {
        close(rohr[0]);
        std::string fehler;
        for (const std::string& f : pruefungen())
            fehler += f + "\n";
        const ssize_t n = write(rohr[1], fehler.data(), fehler.size());
        _exit(n == ssize_t(fehler.size()) ? 0 : 1);
    }
    close(rohr[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = read(rohr[0], buf, sizeof buf)) > 0;)
        text.append(buf, size_t(n));
    close(rohr[0]);
    int status = 0;
    waitpid(kind, &status, 0);
    std::vector<std::string> fehler;
    for (size_t a = 0, e; (e = text.find('\n', a)) != std::string::npos; a = e + 1)
        fehler.push_back(text.substr(a, e - a));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fehler.push_back("child failed");
    return fehler;
}
#endif

// A fresh folder for one test, removed with everything in it afterwards.
class TempOrdner {
public:
    TempOrdner() : pfad_(neuer_ordner("zev_test_").u8string()) {}
    ~TempOrdner()
    {
        std::error_code ec;
        std::filesystem::remove_all(pfad_, ec);
    }
    TempOrdner(const TempOrdner&) = delete;
    TempOrdner& operator=(const TempOrdner&) = delete;

    std::string operator/(const std::string& name) const { return pfad_ + "/" + name; }

    // Names of the entries, to see that no temporary file was left behind.
    std::set<std::string> inhalt() const
    {
        std::set<std::string> namen;
        for (const auto& e : std::filesystem::directory_iterator(pfad_))
            namen.insert(e.path().filename().string());
        return namen;
    }

private:
    std::string pfad_;
};

inline std::string bytes_lesen(const std::string& pfad)
{
    std::ifstream in(pfad, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void bytes_schreiben(const std::string& pfad, const std::string& bytes)
{
    std::ofstream(pfad, std::ios::binary) << bytes;
}

#ifdef _WIN32
// Windows has no such limit: tests that need one skip there.
class DateiGrenze {
public:
    static constexpr bool moeglich = false;
    explicit DateiGrenze(unsigned long long) {}
};
#else
// While it lives, no file of this process may grow past `grenze` bytes, so a
// long write fails midway as on a full disk (root ignores permissions).
class DateiGrenze {
public:
    static constexpr bool moeglich = true;
    explicit DateiGrenze(rlim_t grenze)
    {
        getrlimit(RLIMIT_FSIZE, &alt_);
        rlimit neu = alt_;
        neu.rlim_cur = grenze;
        setrlimit(RLIMIT_FSIZE, &neu);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~DateiGrenze()
    {
        setrlimit(RLIMIT_FSIZE, &alt_);
        std::signal(SIGXFSZ, signal_);
    }
    DateiGrenze(const DateiGrenze&) = delete;
    DateiGrenze& operator=(const DateiGrenze&) = delete;

private:
    rlimit alt_{};
    void (*signal_)(int) = nullptr;
};
#endif
