// The file layer on this platform: names with umlauts, replacing all or
// nothing, our temporaries, what is opened for reading.
#include "common/datei.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "tests/common/test_files.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string.
std::string inhalt(const fs::path& pfad)
{
    std::ifstream in(pfad, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A set, because a directory is listed in no fixed order; names are compared as UTF-8.
std::set<std::string> namen(const fs::path& ordner)
{
    std::set<std::string> n;
    for (const auto& e : fs::directory_iterator(ordner))
        n.insert(e.path().filename().u8string());
    return n;
}

bool schreibe(const fs::path& pfad, const char* text)
{
    // The callback's result tells datei_ersetzen whether the content is complete, so a short write
    // counts as failure.
    return datei_ersetzen(pfad, [&](std::FILE* f) {
        return std::fwrite(text, 1, std::strlen(text), f) == std::strlen(text);
    });
}

class DateiTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Write permission comes back first, since Windows does not delete a read-only file. In
        // tests without this file the error just lands in ec_.
        fs::permissions(ordner_ / fs::u8path("schreibgeschützt.txt"), fs::perms::owner_write,
                        fs::perm_options::add, ec_);
        fs::remove_all(ordner_, ec_);
    }
    const fs::path ordner_ = neuer_ordner("zev_datei_prüfung_");
    std::error_code ec_;
};

TEST_F(DateiTest, ReplacesWithUmlautNamesAndLeavesNoTemporary)
{
    const fs::path ziel = ordner_ / fs::u8path("Müller ßüö.vlk");
    ASSERT_TRUE(schreibe(ziel, "erste"));
    ASSERT_TRUE(schreibe(ziel, "zweite"));
    EXPECT_EQ(inhalt(ziel), "zweite");
    EXPECT_EQ(namen(ordner_), std::set<std::string>{"Müller ßüö.vlk"});

    std::FILE* f = datei_lesen_oeffnen(ziel);
    ASSERT_NE(f, nullptr);
    char buf[16] = {};
    // The buffer is larger than the six bytes of "zweite", so leftover content would raise the
    // count.
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 6u);
    std::fclose(f);
}

TEST_F(DateiTest, FailedWriteKeepsTheOldFile)
{
    const fs::path ziel = ordner_ / "alt.txt";
    ASSERT_TRUE(schreibe(ziel, "alt"));
    // The callback writes something and then always reports failure, so the half-written content
    // must reach neither the target nor a leftover file.
    EXPECT_FALSE(datei_ersetzen(ziel, [](std::FILE* f) { return std::fputs("halb", f) >= 0 && false; }));
    EXPECT_EQ(inhalt(ziel), "alt");
    EXPECT_EQ(namen(ordner_), std::set<std::string>{"alt.txt"});
}

TEST_F(DateiTest, ReadOnlyFileIsReplacedOnlyWhereAPlainWriteMay)
{
    const fs::path ziel = ordner_ / fs::u8path("schreibgeschützt.txt");
    ASSERT_TRUE(schreibe(ziel, "alt"));
    fs::permissions(ziel, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // Root may write anything on POSIX; Windows refuses a read-only file to everyone.
    const bool darf = std::ofstream(ziel, std::ios::app).is_open();
    // tests/windows/user_test.sh runs this as an ordinary user.
    if (std::getenv("ZEV_ALS_BENUTZER")) {
        EXPECT_FALSE(darf) << "an ordinary user may write a read-only file";
    }
    // Replacing must succeed exactly when opening the file for appending did; that probe leaves
    // the content unchanged.
    EXPECT_EQ(schreibe(ziel, "neu"), darf);
    EXPECT_EQ(inhalt(ziel), darf ? "neu" : "alt");
}

TEST_F(DateiTest, RemovesOnlyTemporariesOfEndedProcesses)
{
    // A pid no process has (odd, so never one on Windows, and above any pid limit of Linux).
    const std::string tot = ".zev-99999999-abcdef", fremd = ".zev-99999999-abc", anderes = "anderes.txt";
    for (const std::string& n : {tot, fremd, anderes})
        std::ofstream(ordner_ / n) << "x";
    // Cleaning up happens as part of an ordinary write into the same folder. fremd has only three
    // characters after the number instead of six, so it does not count as one of our temporaries
    // and stays.
    ASSERT_TRUE(schreibe(ordner_ / "ziel.txt", "neu"));
    EXPECT_EQ(namen(ordner_), (std::set<std::string>{fremd, anderes, "ziel.txt"}));
}

// On POSIX systems fopen may open a folder for reading, so the refusal has to come from
// datei_lesen_oeffnen itself.
TEST_F(DateiTest, OnlyRegularFilesOpenForReading)
{
    EXPECT_EQ(datei_lesen_oeffnen(ordner_), nullptr) << "a folder";
    EXPECT_EQ(datei_lesen_oeffnen(ordner_ / "fehlt.txt"), nullptr);
    EXPECT_GT(speicher_verfuegbar(), 0u);
}

} // namespace
