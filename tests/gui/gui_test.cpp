/*
 * Runs the main window inside a test: helpers turn the event loop, read pixels back from the
 * screen and send menu commands and simulated reports. Window handlers and test code share one
 * thread, so queued events are handled only while a helper yields; a test acts, then waits for a
 * condition. SetUp() clears the program's globals and the simulator before starten() makes the
 * window, and TearDown() removes the window before it checks what the simulator counted.
 */
#include "tests/gui/gui_test.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>

#include "calllog/log_table.h"
#include "calllog/telegram.h"
#include "directory/teilnehmer.h"
#include "receiver/link.h"
#include "tests/common/test_files.h"

void laufen_lassen(int ms)
{
    const wxLongLong ende = wxGetLocalTimeMillis() + ms;
    while (wxGetLocalTimeMillis() < ende) {
        wxYield();
        wxMilliSleep(2);
    }
}

wxImage bild(wxWindow* fenster)
{
    fenster->Update();
    const wxSize groesse = fenster->GetClientSize();
    wxBitmap bitmap(groesse);
    {
        // The inner block ends both device contexts first: a bitmap must not be selected into a
        // memory DC while it is converted.
        wxMemoryDC kopie(bitmap);
        wxClientDC dc(fenster);
        kopie.Blit(0, 0, groesse.x, groesse.y, &dc, 0, 0);
    }
    return bitmap.ConvertToImage();
}

bool gleich(const wxImage& a, const wxImage& b)
{
    // Sizes come first, so equal never reads past the end of b; each pixel is three RGB bytes.
    return a.GetSize() == b.GetSize() && std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
}

wxImage fertiges_bild(wxWindow* fenster)
{
    wxImage jetzt = bild(fenster);
    // Two equal pictures in a row count as finished. After 20 rounds, about a second, the last
    // picture is returned even if it still changes.
    for (int i = 0; i < 20; ++i) {
        laufen_lassen(50);
        wxImage danach = bild(fenster);
        if (gleich(jetzt, danach))
            break;
        jetzt = danach;
    }
    return jetzt;
}

void GuiTest::SetUp()
{
    // An umlaut in the folder's name: every file name must reach the system unharmed.
    const std::filesystem::path ordner = neuer_ordner("zevgui-prüfung-");
    dir_ = ordner.u8string();
    std::filesystem::current_path(ordner);
    // Each window's journal goes to this test's folder, never into the user's home.
    umgebung_setzen(DATEN_VARIABLE, dir_ + "/daten");
    umgebung_setzen("ZEV_NO_JOURNAL", "");

    hidsim::reset();
    std::memset(teilnehmer, 0, sizeof teilnehmer);
    tn = 0;
    teilnehmer_geaendert();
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
        // Destroy() only puts a top-level window on the list of those to delete; the idle
        // processing in fenster_weg() deletes it.
        frame_->Destroy();
        warte_bis([&] { return fenster_weg(); });
    }
    const hidsim::Stats s = hidsim::stats();
    EXPECT_EQ(s.misuse, 0u);
    EXPECT_EQ(s.open_handles, 0u);
    EXPECT_EQ(connected_device, nullptr);
    EXPECT_EQ(wxTopLevelWindows.GetCount(), 0u);
    std::error_code ec;
    // Some systems refuse to remove the current directory, so leave it first.
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(std::filesystem::u8path(dir_), ec);
}

ZEV_DataLoggerFrm* GuiTest::starten()
{
    return frame_ = hauptfenster_zeigen();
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
    // Only the pointer's value is looked up, so this also works after the window has been deleted.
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
    // A delivered report is not yet a handled one, so all three must hold. strBuff keeps at most
    // 65 characters, so a longer text would never match.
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
    std::ofstream(datei(name), std::ios::binary) << bytes;
}

std::string GuiTest::lesen(const std::string& name)
{
    std::ifstream in(datei(name), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
