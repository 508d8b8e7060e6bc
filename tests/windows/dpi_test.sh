#!/usr/bin/env bash
# The window under wine at 100, 125, 150 and 200 % display scaling (LogPixels
# 96, 120, 144, 192, which wine reads when a program starts): the scaling
# tests in-process, each leaving a picture of the window in BUILD/bildschirm/.
set -euo pipefail
build=$1
src=$2
. "$src/tests/windows/common.sh"
out=$build/bildschirm
mkdir -p "$out"
key='HKCU\Control Panel\Desktop'
trap '"$wine" reg add "$key" /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1 || true' EXIT
for dpi in 96 120 144 192; do
    echo "== $dpi dpi"
    "$wine" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    # Apart from the command, so that a failure ends the test and names itself.
    bild=$(windows_path "$out/fenster-$dpi.bmp")
    ZEV_DPI=$dpi ZEV_BILD=$bild "$wine" "$build/test_gui.exe" --gtest_filter='ScalingTest.*'
    [ -s "$out/fenster-$dpi.bmp" ] || { echo "no picture at $dpi dpi"; exit 1; }
done
