#!/usr/bin/env bash
# Builds the benchmarks and runs the log file one (memory per row, redraw,
# save and load) for 10 000 to 10 000 000 rows, each in its own process so
# that every peak is its own; then
# the journal's for 100 000 and 1 000 000 rows, opening a history at 10 000 000,
# and the log search at 10 000 000 live and 10 000 000 loaded rows.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZEV_BENCH=ON -DZEV_TESTS=ON >/dev/null
cmake --build build-bench -j4 --target bench_logfile bench_journal bench_verlauf bench_suche >/dev/null
export NO_AT_BRIDGE=1 GTK_MODULES= GSETTINGS_BACKEND=memory GIO_USE_VFS=local
for n in 10000 100000 1000000 10000000; do
    xvfb-run -a build-bench/bench_logfile "$n" 2>/dev/null
done
# The journal needs no display.
for n in 100000 1000000; do
    build-bench/bench_journal "$n"
done
# Opening a participant's history in a table of 10 million rows.
build-bench/bench_verlauf 10000000
# Searching the log while telegrams arrive, at 10 million rows.
build-bench/bench_suche 10000000 10000000
