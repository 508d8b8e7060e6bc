#!/usr/bin/env bash
# Publishing at full rate: 1000 telegrams a second for 60 s through the shipped
# program to Debian's mosquitto, the broker stopped for 20 s in the middle;
# everything the program logged must reach mosquitto_sub complete and in order
# (tests/broker/broker_test.py with a larger stream; too slow for the suite).
#
#   bench/broker.sh [BUILD_DIR]       (starts its own Xvfb)
set -euo pipefail
build=${1:-build}
src=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/run"
xvfb-run -a -s "-screen 0 1280x1024x24" env HOME="$scratch" XDG_RUNTIME_DIR="$scratch/run" LANG=C LC_ALL=C \
    NO_AT_BRIDGE=1 GTK_MODULES= GSETTINGS_BACKEND=memory GIO_USE_VFS=local \
    python3 "$src/tests/broker/broker_test.py" "$build" 60000 1000 20
