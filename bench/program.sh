#!/usr/bin/env bash
# Counts the shipped program's instructions per telegram under callgrind with
# its clock slowed (bench/program.py, which lists the cases); needs valgrind
# and Debian's libfaketime. Arguments go to program.py, e.g.
# --cases closed,quiet or --tempo 0.05. With BUILD set, that build's program
# is counted (e.g. another commit's, built with -DZEV_BENCH=ON) and this
# tree's shim.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZEV_BENCH=ON -DZEV_TESTS=ON >/dev/null
cmake --build build-bench -j4 --target zev-datalogger hidsim bench_sender uhr_shim >/dev/null
build=${BUILD:-build-bench}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" && mkdir -m 700 "$scratch/run"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" LANG=C LC_ALL=C
export NO_AT_BRIDGE=1 GTK_MODULES= GSETTINGS_BACKEND=memory GIO_USE_VFS=local
xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/program.py "$build" build-bench/libuhr_shim.so "$@"
