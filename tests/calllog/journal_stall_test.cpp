// A journal whose disk stops answering: this program's fdatasync blocks while
// the disk "hangs", as on a network file system that went away.
#include "calllog/journal.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/common/test_files.h"

namespace {

std::mutex platte_mutex;
std::condition_variable platte_wecker;
bool haengt = false;
int wartend = 0;

class HaengendePlatte {
public:
    HaengendePlatte() { setzen(true); }
    ~HaengendePlatte() { setzen(false); }
    // Waits until the journal's writer is stuck at the disk.
    bool steckt_fest()
    {
        std::unique_lock<std::mutex> lock(platte_mutex);
        return platte_wecker.wait_for(lock, std::chrono::seconds(10), [] { return wartend > 0; });
    }
    void setzen(bool h)
    {
        std::lock_guard<std::mutex> lock(platte_mutex);
        haengt = h;
        platte_wecker.notify_all();
    }
};

} // namespace

extern "C" int fdatasync(int fd)
{
    {
        std::unique_lock<std::mutex> lock(platte_mutex);
        ++wartend;
        platte_wecker.notify_all();
        platte_wecker.wait(lock, [] { return !haengt; });
        --wartend;
    }
    static const auto echt = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    return echt(fd);
}

namespace {

const char NAME[] = "ZEV_journal_2026_12_15_140709.csv";
const LogRecord ZEILE = {"2024/03/05 14:07:09", "Zimmer 1", "  1234561", "Taster REQ"};

std::string gespeichert(size_t n)
{
    TempOrdner ordner;
    EXPECT_TRUE(log_speichern(ordner / "log.csv", n, [](size_t) { return ZEILE; }));
    return bytes_lesen(ordner / "log.csv");
}

bool warte_bis_datei(const std::string& pfad, const std::string& bytes)
{
    for (int i = 0; i < 1000 && bytes_lesen(pfad) != bytes; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return bytes_lesen(pfad) == bytes;
}

TEST(JournalStall, ClosingDoesNotWaitForAStalledDisk)
{
    TempOrdner ordner;
    auto platte = std::make_unique<HaengendePlatte>();
    auto journal = std::make_unique<Journal>(ordner / "", NAME);
    journal->eintragen(LogRecord(ZEILE));
    ASSERT_TRUE(platte->steckt_fest());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(journal->beenden(std::chrono::milliseconds(200)));
    const std::string meldung = testing::internal::GetCapturedStderr();
    EXPECT_NE(meldung.find("womöglich unvollständig"), std::string::npos) << meldung;
    // The window goes at once; the writer it left behind finishes when the disk comes back.
    journal.reset();
    platte.reset();
    EXPECT_TRUE(warte_bis_datei(ordner / NAME, gespeichert(1)));
}

TEST(JournalStall, AStalledDiskBoundsTheQueue)
{
    TempOrdner ordner;
    HaengendePlatte platte;
    Journal journal(ordner / "", NAME);
    journal.eintragen(LogRecord(ZEILE));
    ASSERT_TRUE(platte.steckt_fest());
    testing::internal::CaptureStderr();
    // Rows keep coming while the disk stalls, for longer than the journal holds them.
    const auto ende = std::chrono::steady_clock::now() + JOURNAL_MAX_STAU + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < ende) {
        journal.eintragen(LogRecord(ZEILE));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string meldung = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(meldung.begin(), meldung.end(), '\n'), 1) << meldung;
    EXPECT_NE(meldung.find("kann das Journal"), std::string::npos) << meldung;
    platte.setzen(false);
    EXPECT_TRUE(journal.beenden(std::chrono::seconds(30)));
    // What reached the file before the disk stalled stays; nothing torn follows it.
    EXPECT_EQ(bytes_lesen(ordner / NAME), gespeichert(1));
}

} // namespace
