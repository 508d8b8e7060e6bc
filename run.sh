#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the program
# (with --demo: on a simulated receiver, see README).
set -euo pipefail
cd "$(dirname "$0")"
. tools/scripts/deps.sh
packages=("${ZEV_BUILD_PACKAGES[@]}" libgtest-dev)
# The demo opens the participant overview from the keyboard.
[ "${1:-}" = --demo ] && packages+=(xdotool)
zev_install_deps "${packages[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what runs: the program, and for the demo the simulator and its client
# (./test.sh builds the tests).
targets=(zev-datalogger)
[ "${1:-}" = --demo ] && targets+=(hidsim hidsim_client)
cmake --build build -j"$(nproc)" --target "${targets[@]}"
# --demo: the real program with a simulated receiver playing a sample site.
[ "${1:-}" = --demo ] && exec tools/demo/demo.sh build
exec build/zev-datalogger
