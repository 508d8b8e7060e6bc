// The program's entry: the window, or with --ohne-fenster none (no display needed).
#include <atomic>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <wx/app.h>

#include "app/ohne_fenster.h"

namespace {

std::atomic<bool> ende{false};

// A signal handler may do very little, so it only sets the flag; the loop does the closing work.
extern "C" void ende_verlangt(int)
{
    ende = true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> argumente;
    bool ohne_fenster = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ohne-fenster") == 0)
            ohne_fenster = true;
        else
            argumente.emplace_back(argv[i]);
    }
    // The toolkit gets the arguments untouched, not the filtered list.
    if (!ohne_fenster)
        return wxEntry(argc, argv);
    if (!befehlszeile_lesen(argumente))
        return 2;
    // Installed only for the run without a window, and before the loop starts, so that an early
    // signal also ends it in order.
    struct sigaction sa {};
    sa.sa_handler = ende_verlangt;
    sigemptyset(&sa.sa_mask);
    for (const int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &sa, nullptr);
    return ohne_fenster_laufen(ende);
}
