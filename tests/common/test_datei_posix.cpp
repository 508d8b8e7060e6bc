// The file layer where only Linux can show it: a save in place on a full
// disk, on a small file system made for the test, and a folder whose path
// leaves no room for a name longer than the target's.
#include "common/datei.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/capability.h>
#include <sched.h>
#include <set>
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

} // namespace
