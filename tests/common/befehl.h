#pragma once
// What a shell command writes on its standard output, for the tests that
// read the program's files and messages with tools of their own.
#include <cstdio>
#include <string>

// `status`, if given, gets what pclose answers (-1 when it could not start).
inline std::string befehl_ausgabe(const std::string& befehl, int* status = nullptr)
{
    std::string text;
    int rc = -1;
    if (FILE* p = popen(befehl.c_str(), "r")) {
        char puffer[4096];
        for (size_t n; (n = std::fread(puffer, 1, sizeof puffer, p)) > 0;)
            text.append(puffer, n);
        rc = pclose(p);
    }
    if (status)
        *status = rc;
    return text;
}
