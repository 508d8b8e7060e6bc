#!/usr/bin/env bash
# Instructions the live path takes per telegram, a figure that a busy machine
# cannot change as it changes CPU time (needs valgrind). Runs bench_live under
# callgrind, with the participant overview closed, open, and open with three
# participants' histories: at 1000 telegrams
# a second, ROUNDS rounds of 100 (default 100: 10 s with its 100 display
# updates), and at 2 a second, SLOW rounds of one telegram (default 40: 20 s,
# an update for every telegram); and with no rounds, so that the start, the
# site's first telegrams and the end of the program drop out.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-100}
slow=${2:-40}
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZEV_BENCH=ON -DZEV_TESTS=ON >/dev/null
cmake --build build-bench -j4 --target bench_live >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" && mkdir -m 700 "$scratch/run"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" LANG=C LC_ALL=C
export NO_AT_BRIDGE=1 GTK_MODULES= GSETTINGS_BACKEND=memory GIO_USE_VFS=local

# Total instructions of a run (bench_live's arguments); a child process
# forked while the window is made writes a file of its own with less, so the
# largest is the program's.
instructions() {
    local name="$1-$2-${3:-}"
    xvfb-run -a -s "-screen 0 1280x1024x24" valgrind --tool=callgrind \
        --callgrind-out-file="$scratch/cg.$name.%p" build-bench/bench_live "$@" >"$scratch/out.$name" 2>/dev/null
    cat "$scratch"/cg."$name".* | sed -n 's/^summary: //p' | sort -n | tail -1
}

for overview in "" overview histories; do
    leer=$(instructions 0 100 $overview)
    schnell=$(instructions "$rounds" 100 $overview)
    langsam=$(instructions "$slow" 1 $overview)
    case $overview in
        "") fall="overview closed" ;;
        overview) fall="overview open" ;;
        *) fall="overview and three histories open" ;;
    esac
    echo "$fall: 1000/s: $(( (schnell - leer) / (rounds * 100) )) a telegram;" \
        "2/s: $(( (langsam - leer) / slow )) a telegram (an update each)"
done
