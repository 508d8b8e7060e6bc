// Usage: bench_journal [ROWS]
// The journal's cost on the live path and the writer's pace: ROWS telegram rows
// are taken from a log table store and handed to the journal as the window
// does for each appended row; then the journal is ended, which writes the rest.
// Prints the time per row on the handing side and the rows per second that
// reached the file.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "calllog/journal.h"
#include "calllog/log_rows.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    char dir[] = "/tmp/zevbench.XXXXXX";
    if (!mkdtemp(dir))
        return 1;

    LogRows rows;
    rows.append(n);
    for (size_t i = 0; i < n; ++i) {
        rows.set_cell(i, 0, "2024/03/05 14:07:" + std::to_string(10 + i % 50));
        rows.set_cell(i, 1, "Zimmer " + std::to_string(i % 400) + " Bett 1");
        rows.set_cell(i, 2, "  " + std::to_string(123456 + i % 1000) + "1");
        rows.set_cell(i, 3, i % 8 ? "Taster REQ" : "Taster REQ low batt");
    }

    const auto start = std::chrono::steady_clock::now();
    double handed_s;
    {
        Journal journal(dir, "ZEV_journal_2024_03_05_140709.csv");
        for (size_t r = 0; r < n; ++r)
            journal.eintragen({rows.cell(r, 0), rows.cell(r, 1), rows.cell(r, 2), rows.cell(r, 3)});
        handed_s = seconds_since(start);
    }
    const double all_s = seconds_since(start);
    const std::filesystem::path file = std::filesystem::path(dir) / "ZEV_journal_2024_03_05_140709.csv";
    const auto bytes = std::filesystem::file_size(file);
    std::printf("%8zu rows  handed over %6.2f us/row  in the file after %6.2f s: %9.0f rows/s, %5.1f MB/s\n",
                n, handed_s * 1e6 / double(n), all_s, double(n) / all_s, double(bytes) / all_s / 1e6);
    std::filesystem::remove_all(dir);
    return 0;
}
