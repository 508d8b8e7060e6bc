#include "tests/gui/gui_test.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <set>

#include "app/ids.h"
#include "calllog/log_table.h"
#include "calllog/telegram.h"
#include "common/ortszeit.h"
#include "directory/teilnehmer.h"

namespace {

using CallRowTest = ZweiTeilnehmerTest;

TEST_F(CallRowTest, TelegramsBecomeRows)
{
    struct Fall {
        const char* telegramm;
        const char* name;
        const char* adresse;
        const char* rufart;
        bool rot;
    } faelle[] = {
        {"RX;050;001;064;226;001;000;001", "Zimmer Müller", "  1234561", "Taster REQ", false},
        {"RX;050;161;001;002;003;004;012", "Zentrale", "67305985" "12", "ACK Lebendmeldung 40 Min", false},
        {"RX;050;001;064;226;001;000;145", "Zimmer Müller", "  123456145", "Taster REQ low batt Pilotton Ausfall", true},
        {"RX;050;004;009;000;000;000;000", "unbekannt", "       90", "POR ACK", false},
        {"RX;050;077;255;255;255;255;208", "unbekannt", "4294967295208", "unbekannt low batt K Pilotton Ausfall", true},
    };
    int row = 1;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.telegramm);
        senden(f.telegramm);
        ASSERT_EQ(zeilen(), row + 1);
        const std::string zeit = zelle(row, 0);
        EXPECT_EQ(zeit.size(), 19u);
        EXPECT_EQ(zeit.substr(0, 2), "20");
        EXPECT_EQ(zelle(row, 1), f.name);
        EXPECT_EQ(zelle(row, 2), f.adresse);
        EXPECT_EQ(zelle(row, 3), f.rufart);
        EXPECT_EQ(rot(row), f.rot);
        EXPECT_EQ(frame_->WxLogGrid->GetCellTextColour(row, 3) == *wxRED, f.rot);
        ++row;
    }
    // Scrolling follows on the display timer.
    EXPECT_TRUE(warte_bis([&] { return frame_->WxLogGrid->IsVisible(row - 1, 0, false); }));
}

TEST_F(CallRowTest, BurstsOfReportsBecomeRowsInOrder)
{
    // 500 reports in bursts of as many as the receiver's queue holds, each
    // sent at once as soon as the reader has emptied the queue, while this
    // (the user-interface) thread stays busy: reading must not wait for it.
    const int anzahl = 500, schub = 63;
    for (int gesendet = 0; gesendet < anzahl;) {
        for (int i = 0; i < schub && gesendet < anzahl; ++i, ++gesendet) {
            char text[40];
            std::snprintf(text, sizeof text, "RX;050;001;%03d;%03d;000;000;001", gesendet & 255, gesendet >> 8);
            ASSERT_TRUE(hidsim::send(text));
        }
        for (int i = 0; i < 10000 && hidsim::stats().reports_delivered < unsigned(gesendet); ++i)
            wxMilliSleep(2);
        ASSERT_EQ(hidsim::stats().reports_delivered, unsigned(gesendet));
    }
    ASSERT_TRUE(warte_bis([&] { return zeilen() == 1 + anzahl; }));
    EXPECT_EQ(hidsim::stats().reports_dropped, 0u);
    for (int i = 0; i < anzahl; ++i) {
        char adresse[16];
        std::snprintf(adresse, sizeof adresse, "%8d1", i);
        ASSERT_EQ(zelle(1 + i, 2), adresse) << "row " << 1 + i;
    }
    EXPECT_TRUE(warte_bis([&] { return frame_->WxLogGrid->IsVisible(anzahl, 0, true); }));
    laufen_lassen(200);
    EXPECT_EQ(zeilen(), 1 + anzahl);
}

TEST_F(CallRowTest, OnlyTheBytesOfAReportCount)
{
    // Each report follows a full telegram whose bytes are still in the read
    // buffer behind a shorter report: they must not complete it.
    struct Fall {
        const char* name;
        std::string bytes;
        const char* rufart; // of the row it gives, or none
    } faelle[] = {
        {"one byte", "R", nullptr},
        {"fields cut short", "RX;099;004;", nullptr},
        {"cut short with its zero byte", std::string("RX;099;004;\0", 12), nullptr},
        {"a whole telegram without zero byte", "RX;050;004;249;218;004;000;001", "ACK"},
        {"a telegram and more behind its zero byte", std::string("RX;050;004;249;218;004;000;001\0RX;9", 35), "ACK"},
    };
    int row = 1;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        senden("RX;071;001;249;218;004;000;001");
        ASSERT_EQ(zeilen(), ++row);
        ASSERT_EQ(zelle(row - 1, 3), "Taster REQ");
        ASSERT_TRUE(hidsim::send_bytes(std::vector<uint8_t>(f.bytes.begin(), f.bytes.end())));
        // The next telegram's row shows that the report has been handled.
        senden("RX;071;006;249;218;004;000;001");
        if (f.rufart) {
            ASSERT_EQ(zeilen(), row + 2);
            EXPECT_EQ(zelle(row, 3), f.rufart);
            EXPECT_EQ(zelle(row, 2), "  3182011");
            ++row;
        } else {
            ASSERT_EQ(zeilen(), row + 1);
        }
        EXPECT_EQ(zelle(row, 3), "Repeater REQ");
        ++row;
    }
}

TEST_F(CallRowTest, ReportsThatWriteNoRow)
{
    senden("RX;050;001;064;226;001;000;001");
    ASSERT_EQ(zeilen(), 2);
    for (const char* text : {"RX;050;001;064;226;001;000;016", // status 16 is suppressed
                             "TX;050;001;064;226;001;000;001", // not a telegram
                             "RX;050;001;064",                  // ends early
                             ""}) {
        SCOPED_TRACE(text);
        senden(text);
        EXPECT_EQ(zeilen(), 2);
    }
    // The fields of the last real telegram stay for the next one.
    senden("RX;050;004;064;226;001;000;001");
    ASSERT_EQ(zeilen(), 3);
    EXPECT_EQ(zelle(2, 3), "ACK");
}

// A file dialog that runs `waehrend` while it is open, then is cancelled.
class OffenerDialog : public wxExpectModalBase<wxFileDialog, OffenerDialog> {
public:
    explicit OffenerDialog(std::function<void()> waehrend) : waehrend_(std::move(waehrend)) {}

protected:
    int OnInvoked(wxFileDialog*) const override
    {
        waehrend_();
        return wxID_CANCEL;
    }

private:
    std::function<void()> waehrend_;
};

std::string zeit_text(time_t t)
{
    return zeitstempel_text(ortszeit(t));
}

TEST_F(CallRowTest, ARowIsStampedWhenItsReportArrived)
{
    // Reports that arrive while a modal dialog keeps the window busy wait for
    // it; their rows must still say when they arrived, in the order they did.
    std::set<std::string> erste_zeit, zweite_zeit;
    time_t zu = 0;
    wxTEST_DIALOG(menu(ID_MNU_LOG_SAVE), OffenerDialog([&] {
                      for (int gruppe = 0; gruppe < 2; ++gruppe) {
                          std::set<std::string>& zeiten = gruppe ? zweite_zeit : erste_zeit;
                          zeiten.insert(zeit_text(time(nullptr)));
                          for (int i = 0; i < 3; ++i) {
                              char text[40];
                              std::snprintf(text, sizeof text, "RX;050;001;%03d;000;000;000;001", 3 * gruppe + i);
                              ASSERT_TRUE(hidsim::send(text));
                          }
                          for (int i = 0; i < 5000 && hidsim::stats().reports_delivered < 3u * (gruppe + 1); ++i)
                              wxMilliSleep(2);
                          ASSERT_EQ(hidsim::stats().reports_delivered, 3u * (gruppe + 1));
                          // The reader stamps a report before it reads again: once it
                          // has, the last one's time lies behind us.
                          const unsigned long gelesen = hidsim::stats().reads;
                          for (int i = 0; i < 5000 && hidsim::stats().reads <= gelesen; ++i)
                              wxMilliSleep(2);
                          ASSERT_GT(hidsim::stats().reads, gelesen);
                          zeiten.insert(zeit_text(time(nullptr)));
                          // The next group arrives seconds later.
                          wxMilliSleep(2100);
                      }
                      zu = time(nullptr);
                  }));
    ASSERT_TRUE(warte_bis([&] { return zeilen() == 7; }));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        char adresse[16];
        std::snprintf(adresse, sizeof adresse, "%8d1", i);
        EXPECT_EQ(zelle(1 + i, 2), adresse);
        // Between the times before its group was sent and after it was read
        // (the text sorts as the time does).
        const std::set<std::string>& zeiten = i < 3 ? erste_zeit : zweite_zeit;
        EXPECT_LE(*zeiten.begin(), zelle(1 + i, 0));
        EXPECT_LE(zelle(1 + i, 0), *zeiten.rbegin());
        EXPECT_NE(zelle(1 + i, 0), zeit_text(zu));
    }
}

} // namespace
