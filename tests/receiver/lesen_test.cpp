// The receiver link as the window's reader and the site box use it, against
// the simulated receiver: finding it, reading reports, losing it, finding it again.
#include "receiver/lesen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "receiver/link.h"
#include "tools/hidsim/hidsim.h"

namespace {

// Drives the receiver code by plugging, blocking and unplugging a simulated receiver, then checks
// return values and the simulator's counters. The first two tests pass a device list and a handle
// through the free functions and release both themselves; the third leaves the handle to the
// connection object and watches it through the counters. The simulator's state is global, so the
// fixture resets it around each test.
class Link : public ::testing::Test {
protected:
    void SetUp() override { hidsim::reset(); }
    void TearDown() override { hidsim::reset(); }
};

TEST_F(Link, AnAttemptOpensOnlyAReceiverThatIsThereAndFree)
{
    enum Zustand { FEHLT, BELEGT, DA };
    const struct {
        Zustand zustand;
        bool offen, gelistet;
    } faelle[] = {{FEHLT, false, false}, {BELEGT, false, true}, {DA, true, true}};
    for (const auto& f : faelle) {
        // Also unplugs, so FEHLT needs no further setup.
        hidsim::reset();
        if (f.zustand != FEHLT)
            hidsim::plug();
        // A busy receiver is still enumerated but refuses to open, hence a list without a handle
        // for BELEGT.
        hidsim::set_busy(f.zustand == BELEGT);
        hid_device_info* liste = nullptr;
        hid_device* geraet = nullptr;
        EXPECT_EQ(empfaenger_suchen(liste, geraet), f.offen) << f.zustand;
        EXPECT_EQ(geraet != nullptr, f.offen) << f.zustand;
        EXPECT_EQ(liste != nullptr, f.gelistet) << f.zustand;
        geraet_schliessen(geraet);
        EXPECT_EQ(geraet, nullptr);
        // The next attempt frees the list of this one.
        empfaenger_suchen(liste, geraet);
        geraet_schliessen(geraet);
        hid_free_enumeration(liste);
        EXPECT_EQ(hidsim::stats().open_handles, 0u) << f.zustand;
        // Opening a second handle while the first is open, or closing one twice, would count here.
        EXPECT_EQ(hidsim::stats().misuse, 0u) << f.zustand;
    }
}

TEST_F(Link, AReadTakesTheReportsTextUpToItsZeroByte)
{
    hidsim::plug();
    hid_device_info* liste = nullptr;
    hid_device* geraet = nullptr;
    ASSERT_TRUE(empfaenger_suchen(liste, geraet));
    const std::string lang(REPORT_LAENGE, 'L');
    const struct {
        const char* was;
        std::vector<uint8_t> bytes;
        std::string text;
    } faelle[] = {
        {"a telegram and its zero byte", {'R', 'X', ';', '0', '5', '0', 0, 'z'}, "RX;050"},
        // After a longer one: nothing of it may show through.
        {"a short report without a zero byte", {'R', 'X'}, "RX"},
        {"a report as long as a read takes, without a zero byte", std::vector<uint8_t>(lang.begin(), lang.end()), lang},
    };
    Leser leser;
    unsigned char puffer[PUFFER_LAENGE];
    // Nonzero filler, so that text running past the end of a report shows up as x.
    std::memset(puffer, 'x', sizeof puffer);
    for (const auto& f : faelle) {
        ASSERT_TRUE(hidsim::send_bytes(f.bytes)) << f.was;
        Lesung lesung;
        int n = 0;
        // 0 means nothing is waiting yet; a negative result also ends the loop and then fails the
        // length check.
        while ((n = leser.lesen(geraet, puffer, lesung)) == 0) {
        }
        // The count covers the whole report, not just its text: the first case returns 8 bytes but
        // yields the 6 characters RX;050.
        EXPECT_EQ(n, int(f.bytes.size())) << f.was;
        EXPECT_EQ(lesung.text, f.text) << f.was;
        EXPECT_NE(lesung.ankunft, 0) << f.was;
        EXPECT_LT(lesung.ms, 1000) << f.was;
    }
    Lesung lesung;
    EXPECT_EQ(leser.lesen(geraet, puffer, lesung), 0);
    hidsim::unplug();
    EXPECT_LT(leser.lesen(geraet, puffer, lesung), 0);
    // Unplugging only marks the handle as removed; it counts as open until it is closed.
    geraet_schliessen(geraet);
    hid_free_enumeration(liste);
}

TEST_F(Link, TheSiteBoxsLinkLosesTheReceiverAndFindsItAgain)
{
    using E = Empfaengerverbindung::Ereignis;
    Empfaengerverbindung link;
    EXPECT_FALSE(link.oeffnen());
    Lesung lesung;
    EXPECT_EQ(link.schritt(lesung), E::NICHTS);
    // One search by oeffnen and one by schritt, which looks again by itself while no receiver is
    // open.
    EXPECT_EQ(hidsim::stats().enumerations, 2u);
    hidsim::set_busy(true);
    hidsim::plug();
    EXPECT_EQ(link.schritt(lesung), E::NICHTS);
    EXPECT_EQ(hidsim::stats().open_failures, 1u);
    hidsim::set_busy(false);
    EXPECT_EQ(link.schritt(lesung), E::GEFUNDEN);
    EXPECT_TRUE(link.offen());
    ASSERT_TRUE(hidsim::send("RX;050;001;064;226;001;000;001"));
    E e;
    while ((e = link.schritt(lesung)) == E::NICHTS) {
    }
    EXPECT_EQ(e, E::LESUNG);
    EXPECT_EQ(lesung.text, "RX;050;001;064;226;001;000;001");
    hidsim::unplug();
    EXPECT_EQ(link.schritt(lesung), E::VERLOREN);
    EXPECT_FALSE(link.offen());
    // The step that reports the loss has already closed the handle.
    EXPECT_EQ(hidsim::stats().open_handles, 0u);
    // Absent, it looks again with each step; no handle is read or closed twice.
    EXPECT_EQ(link.schritt(lesung), E::NICHTS);
    hidsim::plug();
    EXPECT_EQ(link.schritt(lesung), E::GEFUNDEN);
    // The first find and the one after replugging; the refused attempt counted as an open failure
    // instead.
    EXPECT_EQ(hidsim::stats().opens, 2u);
    EXPECT_EQ(hidsim::stats().misuse, 0u);
}

} // namespace
