#!/usr/bin/env bash
# Takes a screenshot of the main window with a realistic log, one of the
# participant overview and one of a participant's history: builds the program
# and the receiver simulator, plays the demo scenario into it and captures the
# windows. Without a display it runs under its own Xvfb.
#
#   tools/scripts/screenshot.sh [OUTPUT.png [OVERVIEW.png [HISTORY.png]]]
#       (default docs/screenshot.png, docs/overview.png, docs/verlauf.png)
#
# The history is the one of ZEV_VERLAUF_NAME (default "Zimmer 103 Bad", whose
# battery is changed in the demo), opened with Enter on its overview row.
#
# Builds into build/ (ZEV_BUILD_DIR changes that). Debian packages it needs
# besides the build's: imagemagick (import, convert), python3 and libx11-6
# (closing the window), xdotool (Ctrl+T), xvfb and xauth (only without a
# display); missing ones are installed with apt-get, through sudo when not root.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/docs/screenshot.png}
case $out in /*) ;; *) out=$(pwd)/$out ;; esac
overview_out=${2:-$root/docs/overview.png}
case $overview_out in /*) ;; *) overview_out=$(pwd)/$overview_out ;; esac
history_out=${3:-$root/docs/verlauf.png}
case $history_out in /*) ;; *) history_out=$(pwd)/$history_out ;; esac
build=${ZEV_BUILD_DIR:-$root/build}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac
title=$(sed -n 's/^#define ZEV_TITEL "\(.*\)"$/\1/p' "$build/generated/app/version.h")

if [ -z "${ZEV_SCREENSHOT_INNER:-}" ]; then
    . "$root/tools/scripts/deps.sh"
    packages=("${ZEV_BUILD_PACKAGES[@]}" libgtest-dev imagemagick python3 libx11-6 xdotool)
    [ -z "${DISPLAY:-}" ] && packages+=(xvfb xauth)
    zev_install_deps "${packages[@]}"

    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j"$(nproc)" --target zev-datalogger hidsim hidsim_client

    mkdir -p "$(dirname "$out")" "$(dirname "$overview_out")" "$(dirname "$history_out")"
    export ZEV_SCREENSHOT_INNER=1 ZEV_BUILD_DIR=$build
    if [ -z "${DISPLAY:-}" ]; then
        exec xvfb-run -a -s "-screen 0 1920x1200x24" "$0" "$out" "$overview_out" "$history_out"
    fi
    exec "$0" "$out" "$overview_out" "$history_out"
fi

# From here on a display is there. Quiet, reproducible GTK with a private home,
# so the picture shows the toolkit's defaults and not someone's desktop theme.
scratch=$(mktemp -d)
demo=""
cleanup() {
    if [ -n "$demo" ]; then
        kill "$demo" 2>/dev/null || true
        wait "$demo" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/home" "$scratch/tmp" && mkdir -m 700 "$scratch/run"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" TMPDIR="$scratch/tmp"
export NO_AT_BRIDGE=1 GTK_MODULES='' GSETTINGS_BACKEND=memory GIO_USE_VFS=local

# The overview is opened after the main window's picture, so it hides nothing of it.
DEMO_UEBERSICHT=0 "$root/tools/demo/demo.sh" "$build" >"$scratch/demo.log" 2>&1 &
demo=$!
# The scenario takes well under a minute; allow twice that.
for _ in $(seq 1200); do
    grep -q "^scenario played" "$scratch/demo.log" && break
    kill -0 "$demo" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q "^scenario played" "$scratch/demo.log"; then
    cat "$scratch/demo.log"
    echo "screenshot.sh: the demo scenario did not play" >&2
    exit 1
fi

# Wait until the program has read the last report, then give it a moment to paint.
sent=$(sed -n 's/^scenario played: \([0-9]*\) reports sent/\1/p' "$scratch/demo.log")
socket=$(echo "$scratch"/tmp/zev-demo.*/sim.sock)
for _ in $(seq 100); do
    delivered=$("$build/hidsim" --socket "$socket" stats | sed -n 's/.*"reports_delivered":\([0-9]*\).*/\1/p')
    [ "${delivered:-0}" -ge "$sent" ] && break
    sleep 0.1
done
sleep 1

# The window alone (without a window manager there is no frame around it).
import -window "$title" -strip "$out"
echo "screenshot: $out ($(identify -format '%wx%h' "$out"))"

# The participant overview after the walk, opened from the keyboard.
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name "^$title\$" | head -1)" key ctrl+t
overview=$(timeout 10 xdotool search --sync --onlyvisible --name '^Teilnehmer.*bersicht$' | head -1)
sleep 1
import -window "$overview" -strip "$overview_out"
echo "screenshot: $overview_out ($(identify -format '%wx%h' "$overview_out"))"

# A participant's history: its overview row is its place in the demo's directory,
# the overview being in table order.
name=${ZEV_VERLAUF_NAME:-Zimmer 103 Bad}
row=$(grep -n -F "Eintrag: $name"$'\t' "$root/tools/demo/konfig.vlk" | head -1 | cut -d: -f1)
[ -n "$row" ] || { echo "screenshot.sh: no entry '$name' in the demo's directory" >&2; exit 1; }
program=$(xdotool getwindowpid "$(xdotool search --onlyvisible --name "^$title\$" | head -1)")
python3 "$root/tools/scripts/uebersicht.py" "$program" verlauf "$((row - 1))"
history=$(xdotool search --onlyvisible --name '^Verlauf:' | head -1)
sleep 1
import -window "$history" -strip "$history_out"
echo "screenshot: $history_out ($(identify -format '%wx%h' "$history_out"))"

python3 "$root/tools/scripts/close_window.py" "$title"
status=0
wait "$demo" || status=$?
demo=""
[ "$status" -eq 0 ] || { cat "$scratch/demo.log"; echo "screenshot.sh: the program ended with status $status" >&2; exit 1; }
