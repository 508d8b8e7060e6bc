// The password's store on Linux: the Secret Service when the session has one
// (the test runs once more inside a session with a keyring, see
// schluesselbund_test.sh), else a file of the user's alone.
#include "broker/passwort.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string lesen(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

unsigned modus(const fs::path& p)
{
    struct stat s {};
    return lstat(p.c_str(), &s) == 0 ? unsigned(s.st_mode & 0777) : 0u;
}

// A scratch configuration folder; with `ohne_sitzung`, no session bus either.
class PasswortTest : public testing::Test {
protected:
    void SetUp() override
    {
        char vorlage[] = "/tmp/zev_passwort_XXXXXX";
        ordner_ = mkdtemp(vorlage);
        setenv("XDG_CONFIG_HOME", ordner_.c_str(), 1);
        datei_ = ordner_ / "zev-datalogger" / "broker-passwort";
        // Outside the test's own keyring session, never the developer's keyring.
        if (!std::getenv("ZEV_TEST_SCHLUESSELBUND"))
            ohne_sitzung();
    }
    void TearDown() override
    {
        passwort_ablegen("");
        fs::remove_all(ordner_);
    }
    static void ohne_sitzung()
    {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
    }
    fs::path ordner_, datei_;
};

TEST_F(PasswortTest, WithoutAKeyringAFileOfTheUsersAlone)
{
    ohne_sitzung();
    EXPECT_FALSE(passwort_holen());
    ASSERT_TRUE(passwort_ablegen("geh\xC3\xA9im = 1"));
    EXPECT_EQ(lesen(datei_), "geh\xC3\xA9im = 1");
    EXPECT_EQ(modus(datei_), 0600u);
    EXPECT_EQ(modus(datei_.parent_path()), 0700u);
    EXPECT_EQ(passwort_holen(), "geh\xC3\xA9im = 1");

    // Written by hand, readable by all, with a line end: taken, and made the user's alone.
    std::ofstream(datei_) << "von Hand\n";
    fs::permissions(datei_, fs::perms(0644));
    EXPECT_EQ(passwort_holen(), "von Hand");
    EXPECT_EQ(modus(datei_), 0600u);

    // An empty password removes it.
    ASSERT_TRUE(passwort_ablegen(""));
    EXPECT_FALSE(fs::exists(datei_));
    EXPECT_FALSE(passwort_holen());
}

TEST_F(PasswortTest, ALinkInThePlaceOfTheFileIsNotFollowed)
{
    ohne_sitzung();
    fs::create_directories(datei_.parent_path());
    const fs::path fremd = ordner_ / "fremd";
    std::ofstream(fremd) << "des anderen";
    fs::create_symlink(fremd, datei_);
    EXPECT_FALSE(passwort_holen());
    ASSERT_TRUE(passwort_ablegen("neu"));
    EXPECT_FALSE(fs::is_symlink(datei_));
    EXPECT_EQ(lesen(fremd), "des anderen");
    EXPECT_EQ(passwort_holen(), "neu");
}

// Only inside the session schluesselbund_test.sh starts, with a keyring unlocked.
TEST_F(PasswortTest, WithAKeyringThereAndNotInTheFile)
{
    const char* werkzeug = std::getenv("ZEV_TEST_SCHLUESSELBUND");
    if (!werkzeug)
        GTEST_SKIP() << "no Secret Service in this session";
    // Left in the file by a session without the keyring: moved into it.
    ASSERT_TRUE(fs::create_directories(datei_.parent_path()));
    std::ofstream(datei_) << "alt";
    fs::permissions(datei_, fs::perms(0600));
    ASSERT_TRUE(passwort_ablegen("im Schl\xC3\xBC" "sselbund"));
    EXPECT_FALSE(fs::exists(datei_));
    EXPECT_EQ(passwort_holen(), "im Schl\xC3\xBC" "sselbund");
    // The keyring's own tool finds it.
    const std::string befehl = std::string(werkzeug) + " lookup dienst broker";
    FILE* p = popen(befehl.c_str(), "r");
    ASSERT_TRUE(p);
    char puffer[256] = {};
    const size_t n = fread(puffer, 1, sizeof puffer - 1, p);
    pclose(p);
    EXPECT_EQ(std::string(puffer, n), "im Schl\xC3\xBC" "sselbund");
    ASSERT_TRUE(passwort_ablegen(""));
    EXPECT_FALSE(passwort_holen());
}

} // namespace
