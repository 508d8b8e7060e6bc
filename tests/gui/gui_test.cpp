#include "tests/gui/gui_test.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <wx/evtloop.h>

#include "calllog/log_table.h"
#include "calllog/telegram.h"
#include "directory/teilnehmer.h"
#include "receiver/link.h"

void laufen_lassen(int ms)
{
    const wxLongLong ende = wxGetLocalTimeMillis() + ms;
    while (wxGetLocalTimeMillis() < ende) {
        wxYield();
        wxMilliSleep(2);
    }
}

void GuiTest::SetUp()
{
    char tmpl[] = "/tmp/zevgui.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    // Each window's journal goes to this test's folder, never into the user's home.
    setenv("XDG_DATA_HOME", (dir_ + "/daten").c_str(), 1);
    unsetenv("ZEV_NO_JOURNAL");

    hidsim::reset();
    std::memset(teilnehmer, 0, sizeof teilnehmer);
    tn = 0;
    dataChange = 0;
    verbunden = 0;
    ruf_rssi = ruf_modus = ruf_adr0 = ruf_adr1 = ruf_adr2 = ruf_adr3 = ruf_status = 0;
    std::memset(rxBuff, 0, sizeof rxBuff);
    std::memset(strBuff, 0, sizeof strBuff);
}

void GuiTest::TearDown()
{
    if (frame_ && !fenster_weg()) {
        frame_->verbindung_trennen();
        frame_->Destroy();
        warte_bis([&] { return fenster_weg(); });
    }
    const hidsim::Stats s = hidsim::stats();
    EXPECT_EQ(s.misuse, 0u);
    EXPECT_EQ(s.open_handles, 0u);
    EXPECT_EQ(connected_device, nullptr);
    EXPECT_EQ(wxTopLevelWindows.GetCount(), 0u);
    if (chdir("/") == 0)
        std::system(("rm -rf '" + dir_ + "'").c_str());
}

ZEV_DataLoggerFrm* GuiTest::starten()
{
    frame_ = new ZEV_DataLoggerFrm(nullptr, 1, "ZEV - DataLogger", wxDefaultPosition, wxDefaultSize,
                                   wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX);
    wxTheApp->SetTopWindow(frame_);
    frame_->Show(true);
    return frame_;
}

void GuiTest::menu(int id)
{
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, id);
    event.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(event);
}

bool GuiTest::schliessen_anfragen()
{
    frame_->Close();
    return warte_bis([&] { return fenster_weg(); }, 2000);
}

bool GuiTest::fenster_weg()
{
    wxTheApp->ProcessIdle();
    return wxTopLevelWindows.IndexOf(frame_) == wxNOT_FOUND;
}

std::string GuiTest::zelle(int row, int col)
{
    return frame_->WxLogGrid->GetCellValue(row, col).utf8_string();
}

bool GuiTest::rot(int row)
{
    return frame_->log_table()->rows().red(size_t(row));
}

void GuiTest::senden(const std::string& text)
{
    const unsigned long vorher = hidsim::stats().reports_delivered;
    // Only this thread writes strBuff, so an emptied copy shows when the report was handled.
    strBuff[0] = 0;
    ASSERT_TRUE(hidsim::send(text));
    ASSERT_TRUE(warte_bis([&] {
        return hidsim::stats().reports_delivered > vorher && frame_->readerThread != nullptr &&
               text == reinterpret_cast<const char*>(strBuff);
    }));
}

int GuiTest::zeilen()
{
    return frame_->WxLogGrid->GetNumberRows();
}

void GuiTest::schreiben(const std::string& name, const std::string& bytes)
{
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
}

std::string GuiTest::lesen(const std::string& name)
{
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
