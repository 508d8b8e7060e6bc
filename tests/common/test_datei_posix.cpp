// The file layer where only Linux can show it: a save in place on a full
// disk, on a small file system made for the test, and a folder whose path
// leaves no room for a name longer than the target's.
#include "common/datei.h"
#include "common/cgroup_posix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <linux/capability.h>
#include <sched.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "tests/common/test_files.h"

namespace {

namespace fs = std::filesystem;

bool schreibe(const fs::path& pfad, const std::string& text)
{
    return datei_ersetzen(pfad, [&](std::FILE* f) {
        return std::fwrite(text.data(), 1, text.size(), f) == text.size();
    });
}

// Fills the file system of `pfad` up to the last byte.
void fuellen(const std::string& pfad)
{
    std::FILE* f = std::fopen(pfad.c_str(), "wb");
    if (!f)
        return;
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    for (char c = 'f'; std::fputc(c, f) != EOF && std::fflush(f) == 0;) {
    }
    std::fclose(f);
}

// Runs `pruefungen` in a child process with a mount namespace of its own, in
// which a file system of type `typ` (options `optionen`) lies at `ort`, and
// without the capabilities that let root write a folder that is not
// writable. The answer is the list of failed checks, or one "skip: ..." when
// the system allows no such mount (neither root nor user namespaces).
std::vector<std::string> auf_eigenem_dateisystem(const std::string& ort, const char* typ,
                                                 const char* optionen,
                                                 const std::function<std::vector<std::string>()>& pruefungen)
{
    const std::string uid = std::to_string(getuid()), gid = std::to_string(getgid());
    return im_kindprozess([&]() -> std::vector<std::string> {
        auto karte = [](const char* datei, const std::string& text) {
            const int fd = open(datei, O_WRONLY);
            const bool ok = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
            if (fd >= 0)
                close(fd);
            return ok;
        };
        // An ordinary user: as root of a user namespace of its own.
        if (unshare(CLONE_NEWNS) != 0
            && (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !karte("/proc/self/setgroups", "deny")
                || !karte("/proc/self/uid_map", "0 " + uid + " 1")
                || !karte("/proc/self/gid_map", "0 " + gid + " 1")))
            return {std::string("skip: no mount namespace: ") + std::strerror(errno)};
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount(typ, ort.c_str(), typ, 0, optionen) != 0)
            return {std::string("skip: cannot mount ") + typ + ": " + std::strerror(errno)};
        __user_cap_header_struct kopf{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct keine[_LINUX_CAPABILITY_U32S_3] = {};
        if (syscall(SYS_capset, &kopf, keine) != 0)
            return {"capset"};
        return pruefungen();
    });
}

std::set<std::string> namen(const std::string& ordner)
{
    std::set<std::string> n;
    for (const auto& e : fs::directory_iterator(ordner))
        n.insert(e.path().filename().string());
    return n;
}

std::string muster(size_t n, char anfang)
{
    std::string s(n, ' ');
    for (size_t i = 0; i < n; ++i)
        s[i] = char(anfang + i % 23);
    return s;
}

struct AnOrt {
    const char* was;
    bool voll;
    std::string neu;
    bool gelingt;
};

// Saves each case over an old file in a folder of `ort` that takes no new
// file, on a full disk where the case says so; the failed cases.
std::vector<std::string> an_ort_speichern(const std::string& ort, const std::vector<AnOrt>& faelle)
{
    const std::string fest = ort + "/fest", ziel = fest + "/log.csv", fueller = ort + "/fueller";
    const std::string alt = muster(15900, 'a');
    std::vector<std::string> f;
    for (const AnOrt& fall : faelle) {
        unlink(fueller.c_str());
        mkdir(fest.c_str(), 0755);
        chmod(fest.c_str(), 0755);
        bytes_schreiben(ziel, alt);
        if (bytes_lesen(ziel) != alt || chmod(fest.c_str(), 0555) != 0)
            return {"setting up"};
        if (fall.voll)
            fuellen(fueller);
        if (open((fest + "/probe").c_str(), O_WRONLY | O_CREAT, 0644) >= 0)
            return {"the locked folder takes a new file"};
        const bool ok = schreibe(ziel, fall.neu);
        const std::string danach = bytes_lesen(ziel);
        if (ok != fall.gelingt || danach != (fall.gelingt ? fall.neu : alt))
            f.push_back(std::string(fall.was) + ": answered " + (ok ? "true" : "false") + ", "
                        + std::to_string(danach.size()) + " bytes");
    }
    return f;
}

// The folder takes no new file, the file in it may be written: the save goes
// in place, and only when the whole new content has room.
TEST(DateiAnOrt, FullDiskKeepsTheOldBytes)
{
    TempOrdner ordner;
    const std::string ort = ordner / "platte";
    fs::create_directory(ort);
    struct Lauf {
        const char* typ;
        const char* optionen;
        std::vector<AnOrt> faelle;
    };
    const std::vector<Lauf> laeufe = {
        // 16 pages: the old file, the new one and little else fit.
        {"tmpfs", "size=64k",
         {{"a larger log on a full disk is refused", true, muster(40000, 'A'), false},
          {"a smaller log on a full disk still fits", true, muster(1000, 'k'), true},
          {"a larger log where there is room", false, muster(40000, 'A'), true}}},
        // It cannot reserve room ahead (and has no size limit).
        {"ramfs", "", {{"a file system that cannot reserve", false, muster(40000, 'A'), true}}},
    };
    for (const Lauf& lauf : laeufe) {
        const std::vector<std::string> fehler = auf_eigenem_dateisystem(
            ort, lauf.typ, lauf.optionen, [&] { return an_ort_speichern(ort, lauf.faelle); });
        if (fehler.size() == 1 && fehler[0].compare(0, 5, "skip:") == 0)
            GTEST_SKIP() << fehler[0];
        EXPECT_TRUE(fehler.empty()) << lauf.typ << ": " << ::testing::PrintToString(fehler);
    }
}

// A folder whose path leaves room for the target's name but not for the
// longer name of a temporary beside it.
TEST(DateiLangerPfad, SavesWhereOnlyTheTargetsNameFits)
{
    TempOrdner ordner;
    const std::string name = "a.csv", verwaist = ".zev-99999999-abcdef";
    std::string tief = ordner / "d";
    ASSERT_EQ(mkdir(tief.c_str(), 0755), 0);
    // The target's path takes PATH_MAX bytes with its ending zero.
    size_t rest = PATH_MAX - 1 - (tief.size() + 1 + name.size());
    while (rest > 0) {
        const size_t laenge = rest > 202 ? 200 : rest - 1;
        tief += "/" + std::string(laenge, 'd');
        rest -= laenge + 1;
        ASSERT_EQ(mkdir(tief.c_str(), 0755), 0) << std::strerror(errno);
    }
    const std::string ziel = tief + "/" + name;
    ASSERT_EQ(ziel.size(), size_t(PATH_MAX - 1));
    const int fd = open(tief.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    const int tmp = openat(fd, verwaist.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(tmp, 0) << "a temporary of a save killed half-way";
    close(tmp);

    EXPECT_TRUE(schreibe(ziel, "neu"));
    EXPECT_TRUE(schreibe(ziel, "ersetzt"));
    EXPECT_EQ(bytes_lesen(ziel), "ersetzt");
    EXPECT_EQ(namen(tief), std::set<std::string>{name});

    unlinkat(fd, verwaist.c_str(), 0);
    close(fd);
}

// The limits as the system shows them, in a tree made for the test.
TEST(CgroupSpeicher, LeastOfLimitMinusUseAlongThePath)
{
    const std::string v1_mount = "35 31 0:32 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n";
    const std::string v2_mount = "41 31 0:38 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n";
    struct Datei {
        const char* pfad;
        const char* inhalt;
    };
    struct Fall {
        const char* was;
        std::string cgroup, mountinfo;
        std::vector<Datei> dateien;
        uint64_t erwartet;
    } const faelle[] = {
        {"v2, the limit above the process's cgroup", "0::/a/b\n", v2_mount,
         {{"sys/fs/cgroup/a/memory.max", "1000\n"}, {"sys/fs/cgroup/a/memory.current", "300\n"},
          {"sys/fs/cgroup/a/b/memory.max", "max\n"}, {"sys/fs/cgroup/a/b/memory.current", "200\n"}},
         700},
        {"v2, the tighter of two levels", "0::/a/b\n", v2_mount,
         {{"sys/fs/cgroup/a/memory.max", "1000\n"}, {"sys/fs/cgroup/a/memory.current", "300\n"},
          {"sys/fs/cgroup/a/b/memory.max", "500\n"}, {"sys/fs/cgroup/a/b/memory.current", "200\n"}},
         300},
        {"v2, use beyond the limit leaves nothing", "0::/a\n", v2_mount,
         {{"sys/fs/cgroup/a/memory.max", "1000\n"}, {"sys/fs/cgroup/a/memory.current", "1200\n"}},
         0},
        {"v2, no limit anywhere", "0::/a\n", v2_mount,
         {{"sys/fs/cgroup/a/memory.max", "max\n"}, {"sys/fs/cgroup/a/memory.current", "1200\n"}},
         UINT64_MAX},
        {"v2 in a container: the mount shows the process's cgroup at the mount point", "0::/docker/c1\n",
         "41 31 0:38 /docker/c1 /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
         {{"sys/fs/cgroup/memory.max", "1000\n"}, {"sys/fs/cgroup/memory.current", "100\n"}},
         900},
        {"v1 memory hierarchy beside others", "4:memory:/p/q\n3:cpu:/\n0::/\n",
         "32 31 0:29 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n" + v1_mount + v2_mount,
         {{"sys/fs/cgroup/memory/p/memory.limit_in_bytes", "9223372036854771712\n"},
          {"sys/fs/cgroup/memory/p/memory.usage_in_bytes", "5000\n"},
          {"sys/fs/cgroup/memory/p/q/memory.limit_in_bytes", "4000\n"},
          {"sys/fs/cgroup/memory/p/q/memory.usage_in_bytes", "1000\n"}},
         3000},
        {"v1 sharing its hierarchy with another controller", "7:cpu,memory:/p\n",
         "35 31 0:32 / /sys/fs/cgroup/cpu,memory rw - cgroup cgroup rw,cpu,memory\n",
         {{"sys/fs/cgroup/cpu,memory/p/memory.limit_in_bytes", "4000\n"},
          {"sys/fs/cgroup/cpu,memory/p/memory.usage_in_bytes", "1000\n"}},
         3000},
        {"no cgroups at all", "", "", {}, UINT64_MAX},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        TempOrdner wurzel;
        fs::create_directories(wurzel / "proc/self");
        bytes_schreiben(wurzel / "proc/self/cgroup", f.cgroup);
        bytes_schreiben(wurzel / "proc/self/mountinfo", f.mountinfo);
        for (const Datei& d : f.dateien) {
            fs::create_directories(fs::path(wurzel / d.pfad).parent_path());
            bytes_schreiben(wurzel / d.pfad, d.inhalt);
        }
        EXPECT_EQ(cgroup_speicher_frei(wurzel / ""), f.erwartet);
    }
}

// A memory cgroup of the running system (v2, or v1 where the system has
// that), made for the test: a process put into it gets no more than its limit
// from speicher_verfuegbar, however much the machine has free.
TEST(CgroupSpeicher, LimitOfARealCgroup)
{
    // Where the memory controller is: a v2 hierarchy that offers it, else a v1 one.
    std::string punkt, grenze_datei;
    std::ifstream mounts("/proc/self/mountinfo");
    for (std::string zeile; std::getline(mounts, zeile) && punkt.empty();) {
        std::istringstream s(zeile);
        std::vector<std::string> f;
        for (std::string w; s >> w;)
            f.push_back(w);
        const auto t = std::find(f.begin(), f.end(), "-");
        if (f.size() < 5 || f.end() - t < 4)
            continue;
        std::string controller;
        std::getline(std::ifstream(f[4] + "/cgroup.controllers"), controller);
        if (t[1] == "cgroup2" && (" " + controller + " ").find(" memory ") != std::string::npos) {
            punkt = f[4];
            grenze_datei = "memory.max";
            // The root may hand the controller to cgroups below it.
            std::ofstream(punkt + "/cgroup.subtree_control") << "+memory";
        } else if (t[1] == "cgroup" && ("," + t[3] + ",").find(",memory,") != std::string::npos) {
            punkt = f[4];
            grenze_datei = "memory.limit_in_bytes";
        }
    }
    if (punkt.empty())
        GTEST_SKIP() << "no memory cgroup hierarchy is mounted here";
    const std::string oben = punkt + "/zev-test-" + std::to_string(getpid());
    const std::string unten = oben + "/unten";
    if (mkdir(oben.c_str(), 0755) != 0 || mkdir(unten.c_str(), 0755) != 0) {
        const int fehler = errno;
        rmdir(oben.c_str());
        GTEST_SKIP() << "no memory cgroup can be made in " << punkt << ": " << std::strerror(fehler);
    }
    if (!fs::exists(unten + "/" + grenze_datei)) {
        rmdir(unten.c_str());
        rmdir(oben.c_str());
        GTEST_SKIP() << "the memory controller is not given to cgroups made in " << punkt;
    }
    constexpr uint64_t MB = uint64_t(1) << 20;
    struct Fall {
        const char* was;
        uint64_t grenze_oben, grenze_unten, erwartet;
    } const faelle[] = {
        {"the limit of the cgroup above", 64 * MB, 0, 64 * MB},
        {"the limit of the process's own cgroup", 0, 48 * MB, 48 * MB},
        {"the tighter of the two", 96 * MB, 32 * MB, 32 * MB},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        // The lower one first: v1 refuses a limit below a limit beneath it.
        const std::string kein = grenze_datei == "memory.max" ? "max" : "-1";
        std::ofstream(unten + "/" + grenze_datei) << kein;
        std::ofstream(oben + "/" + grenze_datei) << (f.grenze_oben ? std::to_string(f.grenze_oben) : kein);
        std::ofstream(unten + "/" + grenze_datei) << (f.grenze_unten ? std::to_string(f.grenze_unten) : kein);
        for (const std::string& fehler : im_kindprozess([&]() -> std::vector<std::string> {
                 if (!(std::ofstream(unten + "/cgroup.procs") << getpid() << std::flush))
                     return {"cannot enter the cgroup"};
                 const uint64_t frei = speicher_verfuegbar();
                 // What the process itself took meanwhile counts against the limit.
                 if (frei > f.erwartet || frei + 16 * MB < f.erwartet)
                     return {"available " + std::to_string(frei) + " for a limit of " + std::to_string(f.erwartet)};
                 return {};
             }))
            ADD_FAILURE() << fehler;
    }
    // A cgroup is removed once its processes are gone.
    for (int i = 0; i < 100 && rmdir(unten.c_str()) != 0; ++i)
        usleep(10000);
    for (int i = 0; i < 100 && rmdir(oben.c_str()) != 0; ++i)
        usleep(10000);
}

} // namespace
