#!/usr/bin/env bash
# The site's store (needs valgrind): the instructions its writer takes per
# telegram, as the journal's writer hands it batches of 100 and syncs once a
# second (ROUNDS batches against none, default 100: 10 000 telegrams); then a
# store of a million telegrams since the last reset: bytes per telegram, the
# overview rebuilt at start against an empty store, a history of 20 000; and
# the shipped program started on such a store against an empty one, until its
# window shows (needs xvfb-run and xdotool).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-100}
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZEV_BENCH=ON -DZEV_TESTS=ON >/dev/null
cmake --build build-bench -j4 --target bench_archiv zev-datalogger hidsim >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$scratch/cg.$1" build-bench/bench_archiv schreiben "$1" \
        >/dev/null 2>&1
    sed -n 's/^summary: //p' "$scratch/cg.$1"
}
leer=$(instructions 0)
voll=$(instructions "$rounds")
echo "writer: $(( (voll - leer) / (rounds * 100) )) instructions a telegram ($rounds batches of 100)"
TMPDIR=$scratch build-bench/bench_archiv gross "${2:-1000000}"
mkdir -p "$scratch/home" && mkdir -m 700 "$scratch/run"
HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" LANG=C LC_ALL=C NO_AT_BRIDGE=1 GTK_MODULES= \
    GSETTINGS_BACKEND=memory GIO_USE_VFS=local TMPDIR=$scratch \
    xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/archiv_start.py build-bench --count "${2:-1000000}"
