/*
 * Checks, against real files in a TempOrdner, how text is turned into CR LF files and back, and
 * what a save leaves on disk. Most cases place raw bytes with bytes_schreiben and read them
 * through the code under test, or save through it and look at the raw bytes with bytes_lesen, so
 * an error in one direction cannot hide one in the other. Later tests cover permissions, links,
 * owners and leftover temporaries; these depend on who runs them, so some steps run only as root
 * and als_nobody drops root's rights in a child process.
 */
#include "common/textfile.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "tests/common/test_files.h"

namespace {

// Shared by both TextModeRules tests, in opposite directions: when reading, `ein` is the file's
// bytes and `aus` the text; when writing, `ein` is the text and `aus` the file's bytes.
struct Fall {
    const char* was;
    std::string ein;
    std::string aus;
};

TEST(TextLesen, TextModeRules)
{
    // A string holding a zero byte is built with its length, since the plain constructor would
    // stop at the zero. "\x1a" stands in a literal of its own where a hex digit follows, or the
    // escape would swallow it. 262143 is 256 KiB less one, so the CR is the last byte of the first
    // read and its LF the first byte of the second.
    const Fall faelle[] = {
        {"CR LF becomes LF", "a\r\nb\r\n", "a\nb\n"},
        {"lone CR stays", "a\rb\r", "a\rb\r"},
        {"LF alone stays", "a\nb", "a\nb"},
        {"CR CR LF keeps one CR", "a\r\r\n", "a\r\n"},
        {"LF CR is no pair", "\n\r", "\n\r"},
        {"0x1A ends the file", "ab\x1a" "cd\r\n", "ab"},
        {"0x1A between CR and LF", "a\r\x1a\n", "a\r"},
        {"0x1A first", "\x1a" "abc", ""},
        {"other bytes unchanged", std::string("\xff\x80\0z", 4), std::string("\xff\x80\0z", 4)},
        {"empty file", "", ""},
        // The file is read in pieces of 256 KiB.
        {"CR LF split between two reads", std::string(262143, 'x') + "\r\nz", std::string(262143, 'x') + "\nz"},
        {"CR last of a read, then more", std::string(262143, 'x') + "\rz", std::string(262143, 'x') + "\rz"},
        {"CR last of the file", std::string(262143, 'x') + "\r", std::string(262143, 'x') + "\r"},
    };
    TempOrdner ordner;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        bytes_schreiben(ordner / "f.txt", f.ein);
        // Old content shows that a read replaces the string instead of appending to it.
        std::string text = "old";
        ASSERT_TRUE(text_lesen(ordner / "f.txt", text));
        EXPECT_EQ(text, f.aus);
    }
}

TEST(TextLesen, MissingFileIsFalse)
{
    TempOrdner ordner;
    std::string text = "old";
    EXPECT_FALSE(text_lesen(ordner / "fehlt.txt", text));
    // A failed read leaves the string empty, not with its former content.
    EXPECT_EQ(text, "");
    EXPECT_FALSE(text_lesen(ordner / "", text)) << "a folder is no file";
}

TEST(TextSchreiben, TextModeRules)
{
    // Writing is not the exact inverse of reading: 0x1A goes out unchanged although a read would
    // end there. A CR LF pair does survive: it is stored as CR CR LF, which reads back as CR LF.
    const Fall faelle[] = {
        {"LF becomes CR LF", "a\nb\n", "a\r\nb\r\n"},
        {"lone CR stays one byte", "a\rb\r", "a\rb\r"},
        {"CR LF gets a second CR", "a\r\n", "a\r\r\n"},
        {"other bytes unchanged", std::string("\xff\x1a\0", 3), std::string("\xff\x1a\0", 3)},
        {"empty text, empty file", "", ""},
    };
    TempOrdner ordner;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        ASSERT_TRUE(text_schreiben(ordner / "f.txt", f.ein));
        EXPECT_EQ(bytes_lesen(ordner / "f.txt"), f.aus);
    }
    // Five saves over the same name leave just that file, with no temporary beside it.
    EXPECT_EQ(ordner.inhalt(), std::set<std::string>{"f.txt"});
}

TEST(TextSchreiben, LongTextAcrossPieces)
{
    // Line feeds on and around the 64 KiB boundaries of the pieces.
    std::string text(200000, 'x'), erwartet;
    // 65535 is the last byte of the first piece and 65536 the first of the second; 0 and 199999
    // are the two ends of the text.
    for (size_t i : {0u, 65535u, 65536u, 65537u, 131071u, 131072u, 199999u})
        text[i] = '\n';
    textmodus_schreiben(text, erwartet);
    // Seven line feeds each gain a CR, so 200000 bytes become 200007. This checks the expected
    // value itself before the file is compared with it.
    ASSERT_EQ(erwartet.size(), text.size() + 7);
    TempOrdner ordner;
    ASSERT_TRUE(text_schreiben(ordner / "f.txt", text));
    EXPECT_EQ(bytes_lesen(ordner / "f.txt"), erwartet);
    std::string zurueck;
    ASSERT_TRUE(text_lesen(ordner / "f.txt", zurueck));
    EXPECT_EQ(zurueck, text);
}

TEST(TextSchreiben, PiecewiseJoinsEveryPiece)
{
    const char* stuecke[] = {"a\n", "", "b", "\nc"};
    size_t n = 0;
    TempOrdner ordner;
    // The callback appends one piece and answers whether more follow. The fourth call answers
    // false, yet its "\nc" must still reach the file, and the empty second piece must not end the
    // writing.
    ASSERT_TRUE(text_schreiben_stueckweise(ordner / "f.txt", [&](std::string& s) {
        s += stuecke[n++];
        return n < 4;
    }));
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(bytes_lesen(ordner / "f.txt"), "a\r\nb\r\nc");
}

TEST(TextSchreiben, ReplacingKeepsPermissionsAndLinks)
{
    TempOrdner ordner;
    bytes_schreiben(ordner / "ziel.vlk", "alt\r\n");
    // A mode narrower than a new file usually gets, so a replacement that forgot to copy it would
    // show.
    std::filesystem::permissions(ordner / "ziel.vlk", std::filesystem::perms(0600));
    std::filesystem::create_symlink(ordner / "ziel.vlk", ordner / "link.vlk");

    ASSERT_TRUE(text_schreiben(ordner / "link.vlk", "neu\n"));
    EXPECT_TRUE(std::filesystem::is_symlink(ordner / "link.vlk"));
    EXPECT_EQ(bytes_lesen(ordner / "ziel.vlk"), "neu\r\n");
    EXPECT_EQ(std::filesystem::status(ordner / "ziel.vlk").permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0600));
}

// Runs the checks as an ordinary user: as root in a child process that drops
// to nobody, since root may write anything. The answer is the list of failed checks.
std::vector<std::string> als_nobody(const std::function<std::vector<std::string>()>& pruefungen)
{
    if (geteuid() != 0)
        return pruefungen();
    return im_kindprozess([&]() -> std::vector<std::string> {
        // The order matters: after setuid the process may no longer change its groups. Emptying
        // the supplementary groups keeps root's group rights from deciding a case.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            return {"setuid"};
        return pruefungen();
    });
}

TEST(TextSchreiben, PermissionsDecideAsForAPlainWrite)
{
    TempOrdner ordner;
    namespace fs = std::filesystem;
    // Opened to everyone so that nobody can create files in a folder that root made.
    fs::permissions(ordner / "", fs::perms(0777));
    bytes_schreiben(ordner / "nur_lesen.vlk", "alt");
    fs::permissions(ordner / "nur_lesen.vlk", fs::perms(0444));
    fs::create_directory(ordner / "fest");
    bytes_schreiben(ordner / "fest/offen.vlk", "alt");
    fs::permissions(ordner / "fest/offen.vlk", fs::perms(0666));
    // Locked only after its file is in place, since an ordinary user could not add it afterwards.
    fs::permissions(ordner / "fest", fs::perms(0555));
    fs::create_directory(ordner / "blind");
    // Write and search without read: files can be created and opened by name, but listing the
    // folder fails, and a save must not depend on that listing.
    fs::permissions(ordner / "blind", fs::perms(0333));

    struct Fall {
        const char* was;
        std::string name;
        bool gelingt;
        std::string danach;
    };
    const std::vector<Fall> faelle = {
        {"a read-only file is not replaced", "nur_lesen.vlk", false, "alt"},
        {"a writable file in a locked folder is written in place", "fest/offen.vlk", true, "neu"},
        {"no new file in a locked folder", "fest/neu.vlk", false, ""},
        {"a new file beside them", "neu.vlk", true, "neu"},
        {"a folder that may not be listed takes a new file", "blind/neu.vlk", true, "neu"},
    };
    // In a child only the list of failed cases comes back, but the files it wrote stay on disk for
    // the checks below. A file that does not exist reads as "", which is what the refused new file
    // expects.
    const std::vector<std::string> fehler = als_nobody([&] {
        std::vector<std::string> f;
        for (const Fall& fall : faelle) {
            const bool ok = text_schreiben(ordner / fall.name, "neu");
            if (ok != fall.gelingt || bytes_lesen(ordner / fall.name) != fall.danach)
                f.push_back(fall.was);
        }
        return f;
    });
    EXPECT_TRUE(fehler.empty()) << ::testing::PrintToString(fehler);
    // Readable again, so that TempOrdner can list the folder and empty it when the test ends.
    fs::permissions(ordner / "blind", fs::perms(0755));
    EXPECT_EQ(ordner.inhalt(), (std::set<std::string>{"nur_lesen.vlk", "fest", "blind", "neu.vlk"}));
    EXPECT_EQ(bytes_lesen(ordner / "blind/neu.vlk"), "neu");
    // Writing in place leaves the mode as it was.
    EXPECT_EQ(fs::status(ordner / "fest/offen.vlk").permissions() & fs::perms::all, fs::perms(0666));

    if (geteuid() == 0) {
        EXPECT_TRUE(text_schreiben(ordner / "nur_lesen.vlk", "root")) << "root may, as with a plain write";
        EXPECT_EQ(bytes_lesen(ordner / "nur_lesen.vlk"), "root");
    }
}

TEST(TextSchreiben, ReplacementKeepsOwnerModeAndFollowsLinks)
{
    TempOrdner ordner;
    namespace fs = std::filesystem;
    // A link to a file not yet there creates that file and stays a link.
    fs::create_symlink("ziel.vlk", ordner / "link.vlk");
    ASSERT_TRUE(text_schreiben(ordner / "link.vlk", "eins"));
    EXPECT_TRUE(fs::is_symlink(ordner / "link.vlk"));
    EXPECT_EQ(bytes_lesen(ordner / "ziel.vlk"), "eins");

    // A new file gets the mode a plain write gives it, not the temporary's 0600.
    const mode_t maske = umask(022);
    ASSERT_TRUE(text_schreiben(ordner / "neu.vlk", "x"));
    umask(maske);
    EXPECT_EQ(fs::status(ordner / "neu.vlk").permissions() & fs::perms::all, fs::perms(0644));

    // Giving a file to another user takes root. A replacement made by root would belong to root
    // unless the owner and group are carried over.
    if (geteuid() == 0) {
        ASSERT_EQ(chown((ordner / "ziel.vlk").c_str(), 65534, 65534), 0);
        ASSERT_TRUE(text_schreiben(ordner / "link.vlk", "zwei"));
        struct stat st;
        ASSERT_EQ(stat((ordner / "ziel.vlk").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }

    // The temporary's name is short, so a name near the 255-byte limit saves.
    const std::string lang(250, 'l');
    EXPECT_TRUE(text_schreiben(ordner / lang, "lang"));
    EXPECT_EQ(bytes_lesen(ordner / lang), "lang");
}

TEST(TextSchreiben, RemovesOnlyOurOwnStaleTemporaries)
{
    TempOrdner ordner;
    // A pid that surely no longer runs: a child that has ended.
    const pid_t tot = fork();
    // _exit skips destructors, so the child does not remove the folder the parent still uses.
    if (tot == 0)
        _exit(0);
    // Until it is waited for, an ended child keeps its pid as a zombie and would still seem to
    // exist.
    waitpid(tot, nullptr, 0);
    const std::string verwaist = ".zev-" + std::to_string(tot) + "-a1B2c3";
    const std::string eigen = ".zev-" + std::to_string(getpid()) + "-a1B2c3";
    for (const std::string& name : {verwaist, eigen, std::string(".zev-1-fremd"), std::string(".zev-notes")})
        bytes_schreiben(ordner / name, "x");
    // Of the four names only the one with the ended child's pid goes. The one with this running
    // process's pid stays, as do the two that merely begin alike.
    ASSERT_TRUE(text_schreiben(ordner / "log.csv", "neu"));
    EXPECT_EQ(ordner.inhalt(), (std::set<std::string>{eigen, ".zev-1-fremd", ".zev-notes", "log.csv"}));
}

TEST(TextLesen, OnlyRegularFilesWithinTheBound)
{
    TempOrdner ordner;
    ASSERT_EQ(mkfifo((ordner / "fifo").c_str(), 0600), 0);
    std::string text;
    // Opening a FIFO without a writer can block forever and the devices never end, so the call
    // must refuse them by their kind. The highest bound rules out size as the reason, and
    // `zu_gross`, set to true beforehand, must come back false.
    for (const std::string& pfad : {ordner / "fifo", std::string("/dev/zero"), std::string("/dev/urandom")}) {
        SCOPED_TRACE(pfad);
        bool zu_gross = true;
        EXPECT_FALSE(text_lesen(pfad, text, UINT64_MAX, &zu_gross));
        EXPECT_FALSE(zu_gross);
    }

    // A sparse file far larger than the bound is refused before anything is read.
    bytes_schreiben(ordner / "riesig", "");
    std::filesystem::resize_file(ordner / "riesig", uint64_t(1) << 40);
    bool zu_gross = false;
    EXPECT_FALSE(text_lesen(ordner / "riesig", text, 1 << 20, &zu_gross));
    EXPECT_TRUE(zu_gross);

    bytes_schreiben(ordner / "genau", "12345");
    // The bound is inclusive: 5 bytes pass with a bound of 5 and fail with 4. The flag is still
    // true from the file before, so a success must also reset it.
    EXPECT_TRUE(text_lesen(ordner / "genau", text, 5, &zu_gross));
    EXPECT_FALSE(zu_gross);
    EXPECT_FALSE(text_lesen(ordner / "genau", text, 4, &zu_gross));
    EXPECT_TRUE(zu_gross);
}

TEST(TextZeilenLesen, LinesAsTextModeHandsThemOver)
{
    struct Fall {
        const char* was;
        std::string ein;
        std::vector<std::string> zeilen;
    } const faelle[] = {
        {"CR LF and LF end lines", "a\r\nb\nc\r\n", {"a", "b", "c"}},
        {"last line without an end", "a\nb", {"a", "b"}},
        {"lone CR stays in the line", "a\rb\r\n\r", {"a\rb", "\r"}},
        {"empty lines", "\n\r\n", {"", ""}},
        {"0x1A ends the file", "a\nb\x1a" "c\n", {"a", "b"}},
        {"CR before 0x1A stays", "a\r\x1a\n", {"a\r"}},
        {"long lines keep their start", std::string(10, 'x') + "\nkurz\n", {"xxxxxxxx", "kurz"}},
    };
    TempOrdner ordner;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        bytes_schreiben(ordner / "f.txt", f.ein);
        std::vector<std::string> zeilen;
        // The 8 is the most bytes kept of a line: ten x arrive as eight, and the other two are
        // dropped rather than handed over as another line. A line end at the end of the file adds
        // no empty line, so "\n\r\n" gives two lines, not three.
        ASSERT_TRUE(text_zeilen_lesen(ordner / "f.txt", 8, [&](const std::string& z) { zeilen.push_back(z); }));
        EXPECT_EQ(zeilen, f.zeilen);
    }
    EXPECT_FALSE(text_zeilen_lesen(ordner / "fehlt", 8, [](const std::string&) {}));
}

} // namespace

