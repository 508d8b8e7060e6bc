#!/usr/bin/env bash
# Builds the Windows program (tools/windows/build.sh) and runs its tests under
# wine on Xvfb: the GUI tests in-process against the simulator, the shipped
# program driven over TCP, and the installer. A fresh wine prefix each run.
#   tools/windows/test.sh [BUILD_DIR]      (default: build-win)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-win}
"$root/tools/windows/build.sh" "$build"

prefix=$(mktemp -d)
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
# wine names files on the Linux side in the locale's character set: UTF-8, so
# that names with umlauts can be made at all (under LANG=C they cannot).
export WINEPREFIX=$prefix/wine LANG=C.UTF-8 LC_ALL=C.UTF-8
# A screen that holds the window at 200 % display scaling (1600 x 1182).
xvfb-run -a -s "-screen 0 1920x1280x24" bash -c '
    set -e
    echo "wine: preparing a fresh prefix"
    "$1/tools/windows/wine.sh" wineboot -i >/dev/null 2>&1
    ctest --test-dir "$2" --output-on-failure' _ "$root" "$build"
