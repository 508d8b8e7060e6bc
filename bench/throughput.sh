#!/usr/bin/env bash
# Builds the program, the simulator and the sender (Release) and runs the
# throughput benchmark under its own Xvfb; arguments go to throughput.py,
# e.g. --runs 1 --seconds 5, or --preload 1000000 --rates 1000 --seconds 60, or
# --overview --histories 3 --rates 1000 --seconds 60.
# With --kill first, the journal's kill -9 benchmark (journal_kill.py) instead,
# e.g. --kill --rounds 16.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZEV_BENCH=ON -DZEV_TESTS=ON >/dev/null
cmake --build build-bench -j4 --target zev-datalogger hidsim bench_sender >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" && mkdir -m 700 "$scratch/run"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" LANG=C LC_ALL=C
export NO_AT_BRIDGE=1 GTK_MODULES= GSETTINGS_BACKEND=memory GIO_USE_VFS=local
script=throughput.py
if [ "${1:-}" = --kill ]; then
    script=journal_kill.py
    shift
fi
xvfb-run -a -s "-screen 0 1280x1024x24" python3 "bench/$script" build-bench "$@"
