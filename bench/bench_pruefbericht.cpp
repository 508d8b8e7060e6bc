// Usage: bench_pruefbericht [PARTICIPANTS] [FILE.pdf] (default 1000, pruefbericht.pdf).
// The inspection record of a care-home site: the result made up as the
// record's tests make it (every verdict, reason and battery state, a hand
// verdict now and then), written as a PDF five times; prints the best time,
// the pages and the bytes. Under callgrind, --toggle-collect=schreiben counts
// the writing alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pruefbericht/pruefbericht.h"
#include "tests/pruefbericht/beispiel.h"

namespace {

__attribute__((noinline)) bool schreiben(const Pruefergebnis& e, const Pfad& ziel)
{
    return pruefbericht_schreiben(e, ziel);
}

} // namespace

int main(int argc, char** argv)
{
    const size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000;
    const Pfad ziel = argc > 2 ? argv[2] : "pruefbericht.pdf";
    const Pruefergebnis e = beispiel_ergebnis(n);
    double beste = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!schreiben(e, ziel)) {
            std::fprintf(stderr, "bench_pruefbericht: %s not written\n", ziel.string().c_str());
            return 1;
        }
        beste = std::min(beste, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::printf("%zu participants: best of 5 %.1f ms, %ju bytes\n", n, beste * 1000,
                static_cast<uintmax_t>(std::filesystem::file_size(ziel)));
    return 0;
}
