#!/usr/bin/env bash
# Instructions the live path takes per telegram, a figure that a busy machine
# cannot change as it changes CPU time (needs valgrind). Runs bench_live under
# callgrind with ROUNDS rounds of 100 telegrams (default 300: 30 s at 1000 a
# second with its 300 display updates) and with none, so that the start and
# the end of the program drop out.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-300}
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZEV_BENCH=ON -DZEV_TESTS=ON >/dev/null
cmake --build build-bench -j"$(nproc)" --target bench_live >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" && mkdir -m 700 "$scratch/run"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" LANG=C LC_ALL=C
export NO_AT_BRIDGE=1 GTK_MODULES= GSETTINGS_BACKEND=memory GIO_USE_VFS=local

# Total instructions of a run; a child process forked while the window is
# made writes a file of its own with less, so the largest is the program's.
instructions() {
    xvfb-run -a -s "-screen 0 1280x1024x24" valgrind --tool=callgrind \
        --callgrind-out-file="$scratch/cg.$1.%p" build-bench/bench_live "$1" 100 >"$scratch/out.$1" 2>/dev/null
    cat "$scratch"/cg."$1".* | sed -n 's/^summary: //p' | sort -n | tail -1
}

leer=$(instructions 0)
voll=$(instructions "$rounds")
echo "start and end: $leer instructions; with $rounds rounds of 100 telegrams: $voll ($(cat "$scratch/out.$rounds"))"
echo "per telegram, its share of the display updates included: $(( (voll - leer) / (rounds * 100) ))"
