#include "tests/gui/gui_test.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "app/ids.h"
#include "calllog/log_table.h"
#include "common/ortszeit.h"
#include "directory/teilnehmer.h"
#include "tests/common/test_files.h"

namespace {

class LogFileTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        schreiben("konfig.vlk", "Eintrag: M\xfcller, Hans\t064 226 001 000 001\r\n");
        hidsim::plug();
        starten();
    }
    void speichern(const std::string& name)
    {
        wxTEST_DIALOG(menu(ID_MNU_LOG_SAVE), DateiDialog("Speichern unter...", pfad(name)));
    }
    void laden(const std::string& name)
    {
        wxTEST_DIALOG(menu(ID_MNU_LOG_OPEN), DateiDialog("Choose a file", pfad(name)));
    }
};

TEST_F(LogFileTest, SaveOffersTodaysNameAndWritesEveryRow)
{
    senden("RX;050;001;064;226;001;000;129");
    ASSERT_EQ(zeilen(), 2);

    wxString angeboten;
    wxTEST_DIALOG(menu(ID_MNU_LOG_SAVE),
                  DateiDialog("Speichern unter...", pfad("log.csv"), wxID_CANCEL, &angeboten));
    // Today's date, as the date helper's own table test shows it.
    EXPECT_EQ(angeboten, "ZEV_log_" + datum_text(ortszeit(time(nullptr)), '_'));
    EXPECT_FALSE(wxFileExists(pfad("log.csv"))) << "Cancel writes nothing";

    speichern("log.csv");
    const std::string inhalt = lesen("log.csv");
    const std::string zeile1 = "\"" + zelle(1, 0) + "\",\"Müller, Hans\",\"  123456129\",\"Taster REQ low batt\"\r";
    EXPECT_EQ(inhalt, "\"verbunden\",\"\",\"\",\"\"\r" + zeile1);
}

TEST_F(LogFileTest, SecondSaveReplacesTheFirst)
{
    // The question before replacing is the save dialog's own (wxFD_OVERWRITE_PROMPT).
    senden("RX;050;001;064;226;001;000;001");
    speichern("log.csv");
    const std::string erste = lesen("log.csv");
    senden("RX;050;004;064;226;001;000;001");
    speichern("log.csv");
    const std::string zweite = lesen("log.csv");
    EXPECT_EQ(zweite.compare(0, erste.size(), erste), 0);
    EXPECT_EQ(std::count(zweite.begin(), zweite.end(), '\r'), 3);
    for (const auto& e : std::filesystem::directory_iterator(datei("")))
        EXPECT_NE(e.path().filename().u8string().rfind(".zev-", 0), 0u) << "a temporary left behind";
}

TEST_F(LogFileTest, UnwritableTargetShowsMessageAndKeepsOldFile)
{
    if (!DateiGrenze::moeglich)
        GTEST_SKIP() << "no file size limit to fill the disk with";
    schreiben("log.csv", "alt");
    {
        DateiGrenze voll(4);
        wxTEST_DIALOG(menu(ID_MNU_LOG_SAVE), DateiDialog("Speichern unter...", pfad("log.csv")),
                      Meldung("Die Datei konnte nicht geschrieben werden.", "Fehler"));
    }
    EXPECT_EQ(lesen("log.csv"), "alt");
}

// Where a plain write to a read-only file is refused (everywhere but for
// root), saving over it leaves it as it was and tells the user.
// tests/windows/user_test.sh sets ZEV_ALS_BENUTZER for a user who is refused.
TEST_F(LogFileTest, ReadOnlyLogAndDirectoryAreLeftWithTheMessage)
{
    schreiben("pager.pag", "");
    wxTEST_DIALOG(menu(ID_MNU_PAG_ADD), DateiDialog(L"Datei öffnen...", pfad("pager.pag")));
    ASSERT_EQ(dataChange, 1);
    namespace fs = std::filesystem;
    const fs::perms schreiben_darf = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    for (const char* name : {"log.csv", "konfig.vlk"}) {
        schreiben(name, "alt");
        fs::permissions(datei(name), schreiben_darf, fs::perm_options::remove);
    }
    const bool darf = std::ofstream(datei("log.csv"), std::ios::app).is_open();
    if (std::getenv("ZEV_ALS_BENUTZER")) {
        EXPECT_FALSE(darf) << "an ordinary user may write a read-only file";
    }

    const Meldung fehler("Die Datei konnte nicht geschrieben werden.", "Fehler");
    if (darf)
        speichern("log.csv");
    else
        wxTEST_DIALOG(menu(ID_MNU_LOG_SAVE), DateiDialog("Speichern unter...", pfad("log.csv")), fehler);
    EXPECT_EQ(lesen("log.csv") == "alt", !darf);

    if (darf)
        menu(ID_MNU_CONFIG_SAVE);
    else
        wxTEST_DIALOG(menu(ID_MNU_CONFIG_SAVE), fehler);
    EXPECT_EQ(lesen("konfig.vlk") == "alt", !darf);
    EXPECT_EQ(dataChange, darf ? 0 : 1);

    // The folder goes after the test, its files with it.
    for (const char* name : {"log.csv", "konfig.vlk"})
        fs::permissions(datei(name), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(LogFileTest, SavedLogLoadsBackBehindTheLastRow)
{
    senden("RX;050;001;064;226;001;000;129");
    senden("RX;050;004;064;226;001;000;001");
    ASSERT_EQ(zeilen(), 3);
    ASSERT_TRUE(rot(1));
    const std::string alt[3][4] = {{zelle(0, 0), zelle(0, 1), zelle(0, 2), zelle(0, 3)},
                                   {zelle(1, 0), zelle(1, 1), zelle(1, 2), zelle(1, 3)},
                                   {zelle(2, 0), zelle(2, 1), zelle(2, 2), zelle(2, 3)}};
    speichern("log.csv");

    // Loading blanks the table and fills it from its last row on; colours stay with their rows.
    laden("log.csv");
    ASSERT_EQ(zeilen(), 6);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(zelle(0, c), "");
        EXPECT_EQ(zelle(1, c), "");
        EXPECT_EQ(zelle(5, c), "");
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(zelle(2 + r, c), alt[r][c]) << "record " << r << " cell " << c;
    }
    EXPECT_TRUE(rot(1));
    EXPECT_FALSE(rot(3));

    // The next telegram goes behind the empty last row.
    senden("RX;050;004;064;226;001;000;001");
    ASSERT_EQ(zeilen(), 7);
    EXPECT_EQ(zelle(6, 1), "Müller, Hans");
}

TEST_F(LogFileTest, HugeCellIsKeptWholeAndShown)
{
    // An unbalanced quote swallows the rest of the file, line breaks and all,
    // into the last cell of its record: about 4 MB here.
    std::string rest;
    for (int i = 0; rest.size() < 4000000; ++i)
        rest += "Zeile " + std::to_string(i) + " mit Text, \"\"Anf\xC3\xBChrung\"\" und mehr\r\n";
    const std::string satz1 = "\"a\",\"b\",\"c\",\"d\"\r", anfang2 = "\"e\",\"f\",\"g\",\"";
    schreiben("verschluckt.csv", satz1 + anfang2 + rest);
    laden("verschluckt.csv");
    ASSERT_EQ(zeilen(), 3);
    std::string zelle_erwartet;
    for (size_t i = 0; i < rest.size(); ++i) {
        // A doubled quote is one quote in the cell; the file's CR LF arrives as LF.
        if (rest.compare(i, 2, "\"\"") == 0 || rest.compare(i, 2, "\r\n") == 0)
            ++i;
        zelle_erwartet += rest[i];
    }
    EXPECT_EQ(zelle(1, 3), zelle_erwartet);

    // Painting it lays out only what the cell can show.
    frame_->WxLogGrid->MakeCellVisible(1, 3);
    frame_->WxLogGrid->Refresh();
    frame_->WxLogGrid->Update();
    laufen_lassen(100);

    speichern("gespeichert.csv");
    EXPECT_EQ(lesen("gespeichert.csv"), satz1 + anfang2 + rest + "\"\r\"\",\"\",\"\",\"\"\r");
}

// Answers the file dialog with `pfad`, then runs `danach` while it is still
// open (choosing the path handles events; `danach` needs none handled).
class DateiNach : public wxExpectModalBase<wxFileDialog, DateiNach> {
public:
    DateiNach(const wxString& pfad, std::function<void()> danach) : pfad_(pfad), danach_(std::move(danach)) {}

protected:
    int OnInvoked(wxFileDialog* dlg) const override
    {
        pfad_waehlen(dlg, pfad_);
        danach_();
        return wxID_OK;
    }

private:
    wxString pfad_;
    std::function<void()> danach_;
};

TEST_F(LogFileTest, ReportsDuringALargeLoadFollowItInOrder)
{
    // While a large log loads the window handles nothing else: the reports
    // that arrive meanwhile must all follow the loaded rows, in order.
    const int geladen = 300000, berichte = 200;
    std::string log;
    for (int i = 0; i < geladen; ++i)
        log += "\"2024/03/05 12:00:01\",\"Zimmer " + std::to_string(i) + "\",\"  1234562\",\"POR Ruf\"\r";
    schreiben("gross.csv", log);
    const auto bericht = [](int i) {
        char text[40];
        std::snprintf(text, sizeof text, "RX;050;001;%03d;000;000;000;001", i);
        return std::string(text);
    };
    const int vorher = zeilen();
    std::thread sender;
    wxTEST_DIALOG(menu(ID_MNU_LOG_OPEN), DateiNach(pfad("gross.csv"), [&] {
                      // The first reports are read before the load starts, the rest
                      // come one a millisecond while it runs.
                      for (int i = 0; i < 3; ++i)
                          ASSERT_TRUE(hidsim::send(bericht(i)));
                      // Waited for without handling events, as the window is busy.
                      for (int i = 0; i < 5000 && hidsim::stats().reports_delivered < 3; ++i)
                          wxMilliSleep(2);
                      ASSERT_EQ(hidsim::stats().reports_delivered, 3u);
                      sender = std::thread([&] {
                          for (int i = 3; i < berichte; ++i) {
                              while (!hidsim::send(bericht(i)))
                                  wxMilliSleep(1);
                              wxMilliSleep(1);
                          }
                      });
                  }));
    sender.join();
    ASSERT_TRUE(warte_bis([&] { return zeilen() == vorher + geladen + berichte; }));
    EXPECT_EQ(hidsim::stats().reports_dropped, 0u);
    EXPECT_EQ(zelle(vorher - 1, 1), "Zimmer 0");
    EXPECT_EQ(zelle(vorher + geladen - 2, 1), "Zimmer " + std::to_string(geladen - 1));
    EXPECT_EQ(zelle(vorher + geladen - 1, 0), "");
    for (int i = 0; i < berichte; ++i) {
        char adresse[16];
        std::snprintf(adresse, sizeof adresse, "%8d1", i);
        ASSERT_EQ(zelle(vorher + geladen + i, 2), adresse) << i;
    }
}

TEST_F(LogFileTest, LoadingMissingFileOrCancelChangesNothing)
{
    senden("RX;050;001;064;226;001;000;001");
    wxTEST_DIALOG(menu(ID_MNU_LOG_OPEN), DateiDialog("Choose a file", pfad("fehlt.csv")));
    schreiben("da.csv", "\"a\",\"b\",\"c\",\"d\"\r");
    wxTEST_DIALOG(menu(ID_MNU_LOG_OPEN), DateiDialog("Choose a file", pfad("da.csv"), wxID_CANCEL));
    EXPECT_EQ(zeilen(), 2);
    EXPECT_EQ(zelle(0, 0), "verbunden");
    EXPECT_EQ(zelle(1, 1), "Müller, Hans");
}

TEST_F(LogFileTest, FilesThatCannotBeLoadedLeaveTheTableAlone)
{
    senden("RX;050;001;064;226;001;000;001");
    // Far more than memory could hold, yet it costs no disk: refused before reading.
    schreiben("riesig.csv", "");
    gross_machen(datei("riesig.csv"), uint64_t(1) << 40);
    wxTEST_DIALOG(menu(ID_MNU_LOG_OPEN), DateiDialog("Choose a file", pfad("riesig.csv")),
                  Meldung(wxString::FromUTF8("Die Datei ist zu groß und wurde nicht geladen."), "Fehler"));

    // Not regular files: nothing happens, nothing hangs.
    ASSERT_TRUE(wxMkdir(pfad("ordner.csv")));
    for (const std::string& name : keine_dateien(datei("")))
        wxTEST_DIALOG(menu(ID_MNU_LOG_OPEN), DateiDialog("Choose a file", wxString::FromUTF8(name)));

    EXPECT_EQ(zeilen(), 2);
    EXPECT_EQ(zelle(0, 0), "verbunden");
    EXPECT_EQ(zelle(1, 1), "Müller, Hans");
}

} // namespace
