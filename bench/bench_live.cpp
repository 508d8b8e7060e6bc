// Usage: bench_live [ROUNDS [ROWS]] (under a display, e.g. xvfb-run -a).
// The live path's work without its clock: ROUNDS times ROWS telegrams (by
// default 300 times 100, what 30 s at 1000 a second bring) go through the
// simulated receiver, the reader and the hand-over into the real window, and
// each round ends with the update the display timer makes (ten times a
// second) and its repaint. The rounds never wait for a timer, so under
// `valgrind --tool=callgrind` the instruction count is the live path's cost,
// which a busy machine cannot change (CPU time can be).
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <wx/grid.h>
#include <wx/wx.h>

#include "app/frame.h"
#include "tools/hidsim/hidsim.h"

namespace {

// Blocks until the reader has taken `n` reports in all; the window is not run meanwhile.
bool gelesen(unsigned long n)
{
    for (int i = 0; i < 100000; ++i) {
        if (hidsim::stats().reports_delivered >= n)
            return true;
        wxMilliSleep(1);
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const int runden = argc > 1 ? std::atoi(argv[1]) : 300;
    const int zeilen = argc > 2 ? std::atoi(argv[2]) : 100;
    char dir[] = "/tmp/zevbench.XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0)
        return 1;

    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv))
        return 1;
    hidsim::plug();
    auto* frame = hauptfenster_zeigen();
    wxYield();
    if (!frame->readerThread) {
        std::fprintf(stderr, "no receiver\n");
        return 1;
    }
    wxGrid* grid = frame->WxLogGrid;
    const int vorher = grid->GetNumberRows();

    // Telegram i carries i as its address, as bench_sender's do; the
    // receiver's queue holds 63, so a round is sent in halves.
    unsigned long gesendet = 0;
    for (int r = 0; r < runden; ++r) {
        for (int teil = 0; teil < 2; ++teil) {
            for (int i = 0; i < (zeilen + teil) / 2; ++i, ++gesendet) {
                char text[40];
                std::snprintf(text, sizeof text, "RX;050;001;%03lu;%03lu;%03lu;000;001", gesendet % 1000,
                              gesendet / 1000 % 1000, gesendet / 1000000 % 1000);
                hidsim::send(text);
            }
            if (!gelesen(gesendet)) {
                std::fprintf(stderr, "the reader stopped\n");
                return 1;
            }
        }
        // The hand-over, then what the display timer does when it fires.
        while (grid->GetNumberRows() < vorher + int(gesendet))
            wxTheApp->ProcessPendingEvents();
        if (frame->WxTimerAnzeige->IsRunning()) {
            frame->WxTimerAnzeige->Stop();
            wxTimerEvent event(*frame->WxTimerAnzeige);
            frame->WxTimerAnzeigeTimer(event);
        }
        grid->Update();
    }
    const hidsim::Stats stats = hidsim::stats();
    std::printf("%lu sent, %lu read, %lu dropped, %d rows\n", gesendet, stats.reports_delivered,
                stats.reports_dropped, grid->GetNumberRows() - vorher);

    frame->verbindung_trennen();
    frame->Destroy();
    wxTheApp->ProcessIdle();
    wxEntryCleanup();
    rmdir(dir);
    return 0;
}
