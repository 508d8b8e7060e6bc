// The program's entry: the window, or with --ohne-fenster none (no display needed).
#include <atomic>
#include <csignal>
#include <string>
#include <vector>

#include <wx/app.h>

#include "app/befehlszeile.h"
#include "app/ohne_fenster.h"
#include "app/pruefbericht_befehl.h"
#include "broker/broker_einstellungen.h"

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
    // Read before the toolkit starts: --help, --version and a refused command
    // line never open a window.
    Befehlszeile& b = befehlszeile();
    b = befehlszeile_lesen(std::vector<std::string>(argv + 1, argv + argc));
    if (const int status = befehlszeile_beantworten(b); status >= 0)
        return status;
    if (b.art == Befehlszeile::Art::FENSTER)
        return wxEntry(argc, argv);
    if (b.art == Befehlszeile::Art::PRUEFBERICHT)
        return pruefbericht_befehl(b.pruefbericht);
    befehlszeile_anwenden(b, broker_einstellungen());
    struct sigaction sa {};
    sa.sa_handler = ende_verlangt;
    sigemptyset(&sa.sa_mask);
    for (const int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &sa, nullptr);
    return ohne_fenster_laufen(ende);
}
