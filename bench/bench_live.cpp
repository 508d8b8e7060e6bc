// Usage: bench_live [ROUNDS [ROWS [overview|histories]]] (under a display, e.g. xvfb-run -a).
// The live path's work without its clock: ROUNDS times ROWS telegrams (by
// default 300 times 100, what 30 s at 1000 a second bring) go through the
// simulated receiver, the reader and the hand-over into the real window, and
// each round ends with the update the display timer makes (ten times a
// second) and its repaint. The site has 1024 named participants, and as many
// unknown senders again as four times that take turns with them. With
// "overview" the participant overview is open, sorted by "Zuletzt", and
// follows as its timer lets it: every half second of telegrams, taking a
// round as a tenth of a second, or as ROWS telegrams at 2 a second when
// fewer than 100. With "histories" also the histories of the first three
// participants are open and follow every round (their timer's ten times a
// second). The rounds never wait for a timer, so under
// `valgrind --tool=callgrind` the instruction count is the live path's cost,
// which a busy machine cannot change (CPU time can be).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include <wx/grid.h>
#include <wx/wx.h>

#include "app/frame.h"
#include "app/ids.h"
#include "app/uebersicht_fenster.h"
#include "app/verlauf_fenster.h"
#include "overview/uebersicht.h"
#include "tools/hidsim/hidsim.h"

namespace {

// The site: named participants, then unknown senders, taking turns.
constexpr unsigned long BENANNT = 1024, REIHUM = 5 * BENANNT;

bool site_schreiben()
{
    std::FILE* f = std::fopen("konfig.vlk", "wb");
    if (!f)
        return false;
    for (unsigned long a = 0; a < BENANNT; ++a)
        std::fprintf(f, "Eintrag: Teilnehmer %04lu\t%03lu %03lu 000 000 127\r\n", a, a & 255, a >> 8);
    return std::fclose(f) == 0;
}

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
    const bool verlaeufe = argc > 3 && std::strcmp(argv[3], "histories") == 0;
    const bool uebersicht = verlaeufe || (argc > 3 && std::strcmp(argv[3], "overview") == 0);
    // Rounds per half second of telegrams.
    const int folgen_alle = zeilen >= 100 ? std::max(1, 500 / zeilen) : 1;
    char dir[] = "/tmp/zevbench.XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0 || !site_schreiben())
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
    UebersichtFenster* fenster = nullptr;
    if (uebersicht) {
        wxCommandEvent menu(wxEVT_MENU, ID_MNU_UEBERSICHT);
        frame->GetEventHandler()->ProcessEvent(menu);
        fenster = frame->WxUebersicht;
        wxListEvent klick(wxEVT_LIST_COL_CLICK, fenster->WxListe->GetId());
        klick.m_col = Uebersicht::ZULETZT;
        klick.SetEventObject(fenster->WxListe);
        fenster->WxListe->GetEventHandler()->ProcessEvent(klick);
        wxYield();
    }
    std::vector<VerlaufFenster*> offen;
    if (verlaeufe) {
        for (unsigned long a = 0; a < 3; ++a) {
            char name[32];
            std::snprintf(name, sizeof name, "Teilnehmer %04lu", a);
            frame->verlauf_oeffnen(name, uint32_t(a));
        }
        for (wxWindow* kind : frame->GetChildren())
            if (auto* v = dynamic_cast<VerlaufFenster*>(kind))
                offen.push_back(v);
        wxYield();
    }
    const int vorher = grid->GetNumberRows();

    // Telegram i carries i modulo the site as its address, as bench_sender's
    // do; the receiver's queue holds 63, so a round is sent in halves.
    unsigned long gesendet = 0;
    const auto runde = [&](int n, bool folgen) {
        for (int teil = 0; teil < 2; ++teil) {
            for (int i = 0; i < (n + teil) / 2; ++i, ++gesendet) {
                char text[40];
                const unsigned long a = gesendet % REIHUM;
                std::snprintf(text, sizeof text, "RX;050;001;%03lu;%03lu;000;000;001", a & 255, a >> 8);
                hidsim::send(text);
            }
            if (!gelesen(gesendet))
                return false;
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
        // A history follows ten times a second: every round.
        for (VerlaufFenster* v : offen) {
            v->folgen();
            v->Update();
        }
        if (fenster && folgen) {
            fenster->folgen();
            // The list lays itself out when idle, then paints.
            wxTheApp->ProcessIdle();
            fenster->Update();
        }
        return true;
    };
    // First every sender once, so the table is full and every overview row
    // heard, as in a site that has been running; a run of no rounds does the same.
    bool ok = true;
    for (int r = 0; ok && gesendet < REIHUM; ++r)
        ok = runde(100, r % 5 == 4);
    for (int r = 0; ok && r < runden; ++r)
        ok = runde(zeilen, (r + 1) % folgen_alle == 0);
    if (!ok) {
        std::fprintf(stderr, "the reader stopped\n");
        return 1;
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
