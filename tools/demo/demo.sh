#!/usr/bin/env bash
# Hardware-free demo: starts the real program with the receiver simulator in
# place of the USB receiver, in a scratch folder with a sample directory of a
# small site, plays a scenario into it and leaves the window open. The scratch
# folder goes when the program ends.
#
#   tools/demo/demo.sh BUILD_DIR [SCENARIO]     (default tools/demo/scenario.txt)
#
# Needs a display (DISPLAY set; under test, xvfb-run). The scratch folder is
# made under TMPDIR (default /tmp); PLAY_PAUSE_SCALE speeds the scenario up or
# slows it down (see play.sh). With xdotool, the participant overview opens
# beside the window (Ctrl+T) before the scenario plays; DEMO_UEBERSICHT=0
# leaves it closed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: demo.sh BUILD_DIR [SCENARIO]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
title=$(sed -n 's/^#define ZEV_TITEL "\(.*\)"$/\1/p' "$build/generated/app/version.h")
scenario=${2:-$here/scenario.txt}
[ -r "$scenario" ] || { echo "demo.sh: cannot read scenario $scenario" >&2; exit 2; }
scenario=$(cd "$(dirname "$scenario")" && pwd)/$(basename "$scenario")
# A broken scenario is refused before a window opens.
"$here/play.sh" --check "$scenario"
for f in zev-datalogger libhidsim.so hidsim; do
    [ -e "$build/$f" ] || { echo "demo.sh: $build/$f is missing; build it first (./run.sh builds it)" >&2; exit 2; }
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "demo.sh: no display; run it on a desktop, or under xvfb-run -a" >&2
    exit 2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zev-demo.XXXXXX")
pid=""
player=""
cleanup() {
    if [ -n "$player" ]; then kill "$player" 2>/dev/null || true; fi
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

cp "$here/konfig.vlk" "$scratch/konfig.vlk"
socket=$scratch/sim.sock

echo "demo: program runs in $scratch, simulated receiver at $socket"
# The simulator is preloaded into the program only, never into the tools below.
# The demo's rows go into a journal of its own, not among the user's real ones.
(cd "$scratch" && XDG_DATA_HOME="$scratch/data" HIDSIM_SOCKET="$socket" LD_PRELOAD="$build/libhidsim.so${LD_PRELOAD:+:$LD_PRELOAD}" \
    exec "$build/zev-datalogger") &
pid=$!

if [ "${DEMO_UEBERSICHT:-1}" != 0 ]; then
    # Who is heard, and who is not, fills in as the scenario plays.
    if command -v xdotool >/dev/null; then
        win=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --name "^${title//./\\.}\$" | head -1) || true
        if [ -n "$win" ]; then
            xdotool windowfocus --sync "$win" key ctrl+t || true
        fi
    else
        echo "demo: Ansicht > Teilnehmerübersicht (Ctrl+T) shows who was heard (xdotool opens it by itself)"
    fi
fi

"$here/play.sh" "$scenario" "$socket" "$build/hidsim" &
player=$!
# Whichever ends first: the scenario, or the program when its window is closed
# while the scenario still plays.
ended=""
wait -n -p ended "$pid" "$player" && first=0 || first=$?
if [ "$ended" = "$pid" ]; then
    pid=""
    kill "$player" 2>/dev/null || true
    wait "$player" 2>/dev/null || true
    player=""
    echo "demo: program ended with status $first"
    exit "$first"
fi
player=""
# Without its socket the program is already on its way out: the window was
# closed and the player noticed first. Then the program's status is the demo's.
broken=0
if [ "$first" -eq 0 ]; then
    echo "demo: scenario played; the program keeps running, close its window to end the demo"
elif [ -S "$socket" ]; then
    broken=1
    echo "demo: the scenario did not play to its end; close the window to finish" >&2
fi
status=0
wait "$pid" || status=$?
pid=""
echo "demo: program ended with status $status"
[ "$status" -ne 0 ] && exit "$status"
exit "$broken"
