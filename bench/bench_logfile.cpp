// Usage: bench_logfile ROWS (under a display, e.g. xvfb-run -a).
// Fills the log table with ROWS telegram rows as the live path makes them
// (senders from a directory of 400 names, every call type, one in eight red)
// and prints what a row costs in memory (growth of the resident set), how long
// Ctrl+End, Page Up, Page Down and scrolling take to redraw and a participant's
// history to open, then saves the table and loads it back through the Datei
// menu commands: rows per second and peak memory.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <wx/testing.h>
#include <wx/wx.h>

#include "app/frame.h"
#include "app/ids.h"
#include "app/verlauf_fenster.h"
#include "calllog/log_table.h"
#include "calllog/telegram.h"
#include "tests/gui/pfad_waehlen.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long status_kib(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

long peak_kib()
{
    return status_kib("VmHWM:");
}

// When the last file dialog was answered: a command's time counts from there.
std::chrono::steady_clock::time_point dialog_ende;

// Answers a file dialog with `pfad`.
class Datei : public wxExpectModalBase<wxFileDialog, Datei> {
public:
    explicit Datei(const wxString& pfad) : pfad_(pfad) {}

protected:
    int OnInvoked(wxFileDialog* dlg) const override
    {
        pfad_waehlen(dlg, pfad_);
        dialog_ende = std::chrono::steady_clock::now();
        return wxID_OK;
    }

private:
    wxString pfad_;
};

// Milliseconds until the grid has redrawn after `schritt`.
template <class F>
double redraw_ms(wxGrid* grid, F schritt)
{
    const auto start = std::chrono::steady_clock::now();
    schritt();
    grid->Update();
    wxYield();
    return seconds_since(start) * 1000;
}


void run_menu(ZEV_DataLoggerFrm* frame, int id)
{
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, id);
    frame->GetEventHandler()->ProcessEvent(event);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ROWS\n", argv[0]);
        return 2;
    }
    const size_t rows = std::strtoul(argv[1], nullptr, 10);
    char dir[] = "/tmp/zevbench.XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0)
        return 1;

    // A site's directory: 400 named call buttons at addresses 0..399.
    {
        std::ofstream konfig("konfig.vlk", std::ios::binary);
        for (int i = 0; i < 400; ++i) {
            char zeile[80];
            std::snprintf(zeile, sizeof zeile, "Eintrag: Zimmer %d Bett %d\t%03d %03d 000 000 127\r\n", 100 + i / 2,
                          1 + i % 2, i & 255, i >> 8);
            konfig << zeile;
        }
    }

    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv))
        return 1;
    auto* frame = hauptfenster_zeigen();
    wxYield();
    LogTable* table = frame->log_table();
    wxGrid* grid = frame->WxLogGrid;

    // As the live path makes them, one telegram a second from a start date;
    // most senders known, every call type, the flags mixed, one in eight red.
    const uint8_t modi[] = {1, 4, 6, 65, 97, 160, 161, 176, 240, 244, 250, 77};
    const uint8_t stati[] = {1, 2, 0x81, 1, 12, 0x41, 1, 0x11};
    const time_t start_zeit = 1709647629;
    const long vorher_kib = status_kib("VmRSS:");
    const size_t before = table->rows().size();
    for (size_t i = 0; i < rows; ++i) {
        const unsigned adresse = unsigned(i * 7919 % 450);
        char report[32];
        std::snprintf(report, sizeof report, "RX;050;%03u;%03u;%03u;000;000;%03u", unsigned(modi[i % (sizeof modi)]),
                      adresse % 256, adresse / 256, unsigned(stati[i % (sizeof stati)]));
        const Telegramm t = *telegramm_dekodieren(report, sizeof report, start_zeit + time_t(i));
        table->rows().append(1);
        table->rows().set_telegram(before + i, t);
    }
    table->rows_appended(rows);
    const long filled_kib = peak_kib();
    const double byte_je_zeile = double(status_kib("VmRSS:") - vorher_kib) * 1024 / double(rows);

    // Ctrl+End, then up and down a page, then a scroll back by a page's worth of rows.
    const double ende_ms = redraw_ms(grid, [&] { grid->GoToCell(grid->GetNumberRows() - 1, 0); });
    const double hoch_ms = redraw_ms(grid, [&] { grid->MovePageUp(); });
    const double runter_ms = redraw_ms(grid, [&] { grid->MovePageDown(); });
    const double scroll_ms = redraw_ms(grid, [&] {
        int x, y;
        grid->GetViewStart(&x, &y);
        grid->Scroll(x, std::max(0, y - 10));
    });
    std::printf("%8zu rows  %.1f bytes a row  redraw ms: Ctrl+End %.1f  Page Up %.1f  Page Down %.1f  scroll %.1f\n",
                rows, byte_je_zeile, ende_ms, hoch_ms, runter_ms, scroll_ms);
    std::fflush(stdout);

    // A participant's history, as a double-click on its overview row opens it:
    // the window made, its telegrams found among all rows, listed and plotted.
    VerlaufFenster* verlauf = nullptr;
    const double verlauf_ms = redraw_ms(grid, [&] {
        frame->verlauf_oeffnen("Zimmer 100 Bett 1", 0);
        for (wxWindow* kind : frame->GetChildren())
            if (auto* v = dynamic_cast<VerlaufFenster*>(kind))
                verlauf = v;
        wxYield();
        verlauf->Update();
    });
    std::printf("%8zu rows  history opened and drawn in %.1f ms, %zu telegrams of its participant\n", rows,
                verlauf_ms, verlauf->verlauf().size());
    std::fflush(stdout);
    verlauf->Destroy();

    const wxString path = wxString(dir) + "/log.csv";
    wxTEST_DIALOG(run_menu(frame, ID_MNU_LOG_SAVE), Datei(path));
    const double save_s = seconds_since(dialog_ende);
    const long saved_kib = peak_kib();

    // The peak while loading counts from here.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long vor_laden_kib = status_kib("VmRSS:");
    wxTEST_DIALOG(run_menu(frame, ID_MNU_LOG_OPEN), Datei(path));
    const double load_s = seconds_since(dialog_ende);
    const long geladen_kib = status_kib("VmRSS:"), laden_spitze_kib = peak_kib();

    std::printf("%8zu rows  save %9.0f rows/s  load %9.0f rows/s  peak MiB: filled %5.0f  saved %5.0f  (%d rows in table)\n",
                rows, double(rows) / save_s, double(rows) / load_s, filled_kib / 1024.0, saved_kib / 1024.0,
                frame->WxLogGrid->GetNumberRows());

    // What loading leaves behind and what it took at most, beside the cells' text.
    uint64_t text = 0;
    std::string platz;
    const LogRows& zeilen = table->rows();
    for (size_t i = zeilen.size() - 1 - rows; i < zeilen.size() - 1; ++i)
        for (int c = 0; c < LogRows::COLS; ++c)
            text += zeilen.cell_view(i, c, platz).size();
    const double bleibt = double(geladen_kib - vor_laden_kib) * 1024, spitze = double(laden_spitze_kib - vor_laden_kib) * 1024;
    std::printf("%8zu rows  loading: file %.1f bytes a row, cells %.1f; stays %.1f bytes a row (%.1f beside the cells), "
                "peak %.1f bytes a row, %.1f %% above what stays\n",
                rows, double(std::filesystem::file_size(path.ToStdString())) / double(rows), double(text) / double(rows),
                bleibt / double(rows), (bleibt - double(text)) / double(rows), spitze / double(rows),
                (spitze / bleibt - 1) * 100);

    frame->verbindung_trennen();
    frame->Destroy();
    wxTheApp->ProcessIdle();
    std::remove(path.utf8_str());
    std::remove("konfig.vlk");
    rmdir(dir);
    wxEntryCleanup();
    return 0;
}
