/*
 * Checks how the main window keeps its link to the receiver. Without a link WxTimerConnect polls
 * for one; once the receiver opens, the timer stops and a reader thread takes over, and a loss
 * turns this back. The tests plug, unplug or block the simulated receiver, run the event loop, and
 * look at the grid's rows, the globals verbunden and connected_device, and the simulator's
 * counters. The reader posts its reports to the window, so a test that sleeps instead of yielding
 * can let them pile up unhandled. verbindung_trennen() ends both timer and reader.
 */
#include "tests/gui/gui_test.h"

#include <cstring>

#include "app/ids.h"
#include "receiver/link.h"
#include "receiver/reader_thread.h"

namespace {

using LinkTest = GuiTest;

TEST_F(LinkTest, StartWithoutReceiverPollsQuietly)
{
    starten();
    EXPECT_EQ(zeilen(), 1);
    EXPECT_EQ(zelle(0, 0), "");
    EXPECT_TRUE(frame_->WxTimerConnect->IsRunning());
    EXPECT_EQ(frame_->WxTimerConnect->GetInterval(), 100);
    EXPECT_EQ(frame_->readerThread, nullptr);
    EXPECT_EQ(verbunden, 0);
    const unsigned long vorher = hidsim::stats().enumerations;
    // Three more enumerations show that the timer fires again and again, not just once.
    ASSERT_TRUE(warte_bis([&] { return hidsim::stats().enumerations >= vorher + 3; }));
    EXPECT_EQ(zeilen(), 1);
}

TEST_F(LinkTest, StartWithReceiverMarksFirstRow)
{
    hidsim::plug();
    starten();
    EXPECT_EQ(zeilen(), 1);
    // A link found at the start is noted in the existing first row, in lower case; a later one
    // adds a row with "Verbunden".
    EXPECT_EQ(zelle(0, 0), "verbunden");
    EXPECT_FALSE(frame_->WxTimerConnect->IsRunning());
    EXPECT_NE(frame_->readerThread, nullptr);
    EXPECT_EQ(verbunden, 1);
    EXPECT_EQ(hidsim::stats().opens, 1u);
}

TEST_F(LinkTest, PlugUnplugAndReplug)
{
    starten();
    hidsim::plug();
    ASSERT_TRUE(warte_bis([&] { return zeilen() == 2; }));
    EXPECT_EQ(zelle(1, 0), "Verbunden");
    EXPECT_EQ(zelle(1, 1), "");
    EXPECT_FALSE(frame_->WxTimerConnect->IsRunning());
    EXPECT_NE(frame_->readerThread, nullptr);
    // A read that brought no report shows the reader at work, so the unplug meets a running
    // thread.
    ASSERT_TRUE(warte_bis([&] { return hidsim::stats().empty_reads > 0; }));

    hidsim::unplug();
    ASSERT_TRUE(warte_bis([&] { return zeilen() == 3; }));
    EXPECT_EQ(zelle(2, 0), "Verbindung getrennt");
    EXPECT_EQ(connected_device, nullptr);
    EXPECT_EQ(verbunden, 0);
    EXPECT_EQ(frame_->readerThread, nullptr);
    EXPECT_TRUE(frame_->WxTimerConnect->IsRunning());
    EXPECT_EQ(hidsim::stats().open_handles, 0u);
    // Time for about three ticks of the 100 ms timer.
    laufen_lassen(300);
    EXPECT_EQ(zeilen(), 3) << "the loss is told exactly once";

    hidsim::plug();
    ASSERT_TRUE(warte_bis([&] { return zeilen() == 4; }));
    EXPECT_EQ(zelle(3, 0), "Verbunden");
    EXPECT_NE(frame_->readerThread, nullptr);
    EXPECT_EQ(hidsim::stats().opens, 2u);
}

TEST_F(LinkTest, ReportsReadBeforeTheLossComeBeforeItsRow)
{
    hidsim::plug();
    starten();
    // The reader takes the reports while this thread does not handle events.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(hidsim::send("RX;050;001;00" + std::to_string(i) + ";000;000;000;001"));
    // Sleeping without yielding leaves the posted reports in the queue; the loop gives up after
    // about 20 seconds.
    for (int i = 0; i < 10000 && hidsim::stats().reports_delivered < 3; ++i)
        wxMilliSleep(2);
    ASSERT_EQ(hidsim::stats().reports_delivered, 3u);
    const unsigned long gelesen = hidsim::stats().reads;
    hidsim::unplug();
    for (int i = 0; i < 10000 && hidsim::stats().reads == gelesen; ++i)
        wxMilliSleep(2);

    ASSERT_TRUE(warte_bis([&] { return zeilen() == 5; }));
    // The address is padded to 8 places and the report's last field follows: 002 and 001 give
    // seven spaces and 21.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(zelle(1 + i, 2), "       " + std::to_string(i) + "1");
    EXPECT_EQ(zelle(4, 0), "Verbindung getrennt");
    EXPECT_EQ(frame_->readerThread, nullptr);
    EXPECT_TRUE(frame_->WxTimerConnect->IsRunning());
    laufen_lassen(300);
    EXPECT_EQ(zeilen(), 5);
}

TEST_F(LinkTest, BusyReceiverKeepsPollingWithoutRows)
{
    hidsim::plug();
    hidsim::set_busy(true);
    starten();
    EXPECT_EQ(zelle(0, 0), "");
    EXPECT_TRUE(frame_->WxTimerConnect->IsRunning());
    // The receiver is there but cannot be opened; each further failure is another try by the
    // timer.
    const unsigned long vorher = hidsim::stats().open_failures;
    ASSERT_TRUE(warte_bis([&] { return hidsim::stats().open_failures >= vorher + 3; }));
    EXPECT_EQ(zeilen(), 1);
    EXPECT_EQ(connected_device, nullptr);

    hidsim::set_busy(false);
    ASSERT_TRUE(warte_bis([&] { return zeilen() == 2; }));
    EXPECT_EQ(zelle(1, 0), "Verbunden");
}

TEST_F(LinkTest, ReportWithoutZeroByteIsCutAt65)
{
    hidsim::plug();
    starten();
    ASSERT_TRUE(hidsim::send_bytes(std::vector<uint8_t>(80, 'A')));
    // strBuff starts zeroed, so an A there shows that the window has handled the report, not just
    // that the reader took it.
    ASSERT_TRUE(warte_bis([&] { return hidsim::stats().reports_delivered == 1 && strBuff[0] == 'A'; }));
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(strBuff)), 65u);
    ASSERT_TRUE(warte_bis([&] { return frame_->readerThread != nullptr; }));
}

TEST_F(LinkTest, ReportsAreReadOneAfterAnother)
{
    hidsim::plug();
    starten();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(hidsim::send("kein Telegramm " + std::to_string(i)));
    ASSERT_TRUE(warte_bis([&] { return hidsim::stats().reports_delivered == 5; }));
    // A report can be counted as delivered before the window handles it, so wait for the last text
    // too.
    ASSERT_TRUE(warte_bis([&] { return std::strcmp(reinterpret_cast<const char*>(strBuff), "kein Telegramm 4") == 0; }));
    EXPECT_EQ(hidsim::stats().misuse, 0u);
}

TEST_F(LinkTest, ClosingTheLinkWhileReading)
{
    hidsim::plug();
    starten();
    ASSERT_TRUE(warte_bis([&] { return hidsim::stats().empty_reads > 0; }));
    // No event loop runs between this call and the checks, so the reader must be gone when it
    // returns.
    frame_->verbindung_trennen();
    EXPECT_EQ(frame_->readerThread, nullptr);
    EXPECT_EQ(connected_device, nullptr);
    EXPECT_FALSE(frame_->WxTimerConnect->IsRunning());
    const hidsim::Stats s = hidsim::stats();
    EXPECT_EQ(s.open_handles, 0u);
    EXPECT_EQ(s.closes, 1u);
    laufen_lassen(300);
    EXPECT_EQ(hidsim::stats().reads, s.reads) << "no reader after closing";
    EXPECT_EQ(hidsim::stats().enumerations, s.enumerations) << "no tick after closing";
}

TEST_F(LinkTest, ClosingTheLinkWhilePolling)
{
    starten();
    ASSERT_TRUE(warte_bis([&] { return hidsim::stats().enumerations >= 2; }));
    frame_->verbindung_trennen();
    // With the timer still running, the next tick would find and open this receiver.
    hidsim::plug();
    const unsigned long vorher = hidsim::stats().enumerations;
    laufen_lassen(300);
    EXPECT_EQ(hidsim::stats().enumerations, vorher);
    EXPECT_EQ(hidsim::stats().opens, 0u);
}

TEST_F(LinkTest, ReportQueuedAfterClosingIsIgnored)
{
    hidsim::plug();
    starten();
    ASSERT_TRUE(hidsim::send("RX;050;001;064;226;001;000;001"));
    // The reader posts the report; without running the event loop the link is
    // closed before the handler can run.
    for (int i = 0; i < 5000 && hidsim::stats().reports_delivered == 0; ++i)
        wxMilliSleep(2);
    ASSERT_EQ(hidsim::stats().reports_delivered, 1u);
    frame_->verbindung_trennen();
    // Now the queued report reaches the window, with the link already closed.
    laufen_lassen(200);
    wxCommandEvent spaet(wxEVT_COMMAND_TEXT_UPDATED, READER_EVENT_ID);
    spaet.SetInt(-1);
    frame_->GetEventHandler()->AddPendingEvent(spaet);
    laufen_lassen(300);
    EXPECT_EQ(zeilen(), 1);
    EXPECT_EQ(frame_->readerThread, nullptr);
    EXPECT_FALSE(frame_->WxTimerConnect->IsRunning());
    EXPECT_EQ(hidsim::stats().opens, 1u);
}

TEST_F(LinkTest, CloseBoxAndBeendenEndTheProgram)
{
    for (bool beenden : {false, true}) {
        SCOPED_TRACE(beenden ? "Beenden" : "close box");
        // SetUp() ran once for both rounds, so the counters are cleared here, with the first
        // window already gone in the second round.
        hidsim::reset();
        hidsim::plug();
        starten();
        ASSERT_TRUE(warte_bis([&] { return hidsim::stats().empty_reads > 0; }));
        if (beenden) {
            menu(ID_MNU_EXIT);
            // The menu handler has returned, but the window is deleted only in idle time.
            ASSERT_TRUE(warte_bis([&] { return fenster_weg(); }));
        } else {
            ASSERT_TRUE(schliessen_anfragen());
        }
        EXPECT_EQ(hidsim::stats().open_handles, 0u);
        EXPECT_EQ(connected_device, nullptr);
    }
}

} // namespace
