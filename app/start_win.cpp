// The program's entry on Windows: the window (WinMain), or with --ohne-fenster
// none, ended by Ctrl+C, Ctrl+Break, closing its console, logging off or
// shutting down.
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

// The toolkit's first: it brings windows.h with the sockets' header before it.
#include <wx/app.h>

#include <windows.h>
#include <shellapi.h>

#include "app/befehlszeile.h"
#include "app/ohne_fenster.h"
#include "broker/broker_einstellungen.h"

namespace {

std::atomic<bool> ende{false}, fertig{false};

BOOL WINAPI ende_verlangt(DWORD art)
{
    ende = true;
    // Except after Ctrl+C and Ctrl+Break, Windows ends the process as soon
    // as this returns: the journal and "offline" are waited for here.
    if (art != CTRL_C_EVENT && art != CTRL_BREAK_EVENT)
        while (!fertig)
            Sleep(50);
    return TRUE;
}

std::string utf8(const wchar_t* w)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    s.resize(s.size() - 1);
    return s;
}

} // namespace

int WINAPI WinMain(HINSTANCE instanz, HINSTANCE, LPSTR, int zeigen)
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> argumente;
    for (int i = 1; argv && i < argc; ++i)
        argumente.push_back(utf8(argv[i]));
    LocalFree(argv);
    // Read before the toolkit starts: --help, --version and a refused command
    // line never open a window.
    Befehlszeile& b = befehlszeile();
    b = befehlszeile_lesen(argumente);
    if (b.art == Befehlszeile::Art::FENSTER)
        return wxEntry(instanz, nullptr, nullptr, zeigen);
    // A program without a console of its own writes to the one it was started from.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!GetStdHandle(STD_OUTPUT_HANDLE))
            std::freopen("CONOUT$", "w", stdout);
        if (!GetStdHandle(STD_ERROR_HANDLE))
            std::freopen("CONOUT$", "w", stderr);
    }
    if (const int status = befehlszeile_beantworten(b); status >= 0)
        return status;
    befehlszeile_anwenden(b, broker_einstellungen());
    SetConsoleCtrlHandler(ende_verlangt, TRUE);
    const int status = ohne_fenster_laufen(ende);
    fertig = true;
    return status;
}
