#pragma once
// Runs a reader the program did not write and hands back what it printed.
#include <cstdio>
#include <string>

// Standard output of the shell command `befehl`; *status its exit status (0 fine).
inline std::string befehl_ausgabe(const std::string& befehl, int* status)
{
    std::string out;
    FILE* p = popen(befehl.c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char puffer[4096];
    for (size_t n; (n = std::fread(puffer, 1, sizeof puffer, p)) > 0;)
        out.append(puffer, n);
    *status = pclose(p);
    return out;
}
