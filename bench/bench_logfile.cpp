// Usage: bench_logfile ROWS (under a display, e.g. xvfb-run -a).
// Fills the log table with ROWS telegram rows, then saves it and loads it back
// through the Datei menu commands, and prints rows per second and peak memory.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include <wx/testing.h>
#include <wx/wx.h>

#include "app/frame.h"
#include "app/ids.h"
#include "calllog/log_table.h"
#include "calllog/telegram.h"

namespace {

long peak_kib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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

    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv))
        return 1;
    auto* frame = new ZEV_DataLoggerFrm(nullptr, 1, "ZEV - DataLogger", wxDefaultPosition, wxDefaultSize,
                                        wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX);
    frame->Show();
    LogTable* table = frame->log_table();

    // Realistic rows: every call type and flag mix, one in eight red.
    std::tm local{};
    local.tm_year = 124;
    local.tm_mon = 2;
    local.tm_mday = 5;
    const size_t before = table->rows().size();
    table->rows().append(rows);
    for (size_t i = 0; i < rows; ++i) {
        ruf_modus = uint8_t(i % 7 == 0 ? 161 : 1);
        ruf_adr0 = uint8_t(i);
        ruf_adr1 = uint8_t(i >> 8);
        ruf_status = uint8_t((i % 8 == 0) ? 0x81 : 1);
        local.tm_sec = int(i % 60);
        const Rufzeile z = ruf_zeile(local);
        const size_t r = before + i;
        table->rows().set_cell(r, 0, z.zeit);
        table->rows().set_cell(r, 1, z.name);
        table->rows().set_cell(r, 2, z.adresse);
        table->rows().set_cell(r, 3, z.rufart);
        if (z.rot)
            table->rows().set_red(r);
    }
    table->rows_appended(rows);
    const long filled_kib = peak_kib();

    const wxString path = wxString(dir) + "/log.csv";
    auto start = std::chrono::steady_clock::now();
    wxTEST_DIALOG(run_menu(frame, ID_MNU_LOG_SAVE), wxExpectModal<wxFileDialog>(path));
    const double save_s = seconds_since(start);
    const long saved_kib = peak_kib();

    start = std::chrono::steady_clock::now();
    wxTEST_DIALOG(run_menu(frame, ID_MNU_LOG_OPEN), wxExpectModal<wxFileDialog>(path));
    const double load_s = seconds_since(start);

    std::printf("%8zu rows  save %9.0f rows/s  load %9.0f rows/s  peak MiB: filled %5.0f  saved %5.0f  loaded %5.0f  (%d rows in table)\n",
                rows, double(rows) / save_s, double(rows) / load_s, filled_kib / 1024.0, saved_kib / 1024.0,
                peak_kib() / 1024.0, frame->WxLogGrid->GetNumberRows());

    frame->verbindung_trennen();
    frame->Destroy();
    wxTheApp->ProcessIdle();
    std::remove(path.utf8_str());
    rmdir(dir);
    wxEntryCleanup();
    return 0;
}
