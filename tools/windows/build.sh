#!/usr/bin/env bash
# Builds the Windows program from this clone: installs what it needs from
# Debian, builds (or reuses) wxWidgets, hidapi, libxlsxwriter, OpenSSL,
# libmosquitto and SQLite for Windows in
# ${ZEV_WIN_CACHE:-~/.cache/zev-win}, cross-builds zev-datalogger.exe with the
# GUI tests, and packs a zip and the installer.
#   tools/windows/build.sh [BUILD_DIR]      (default: build-win)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-win}
. "$root/tools/scripts/deps.sh"
zev_install_deps "${ZEV_WINDOWS_PACKAGES[@]}"
. "$root/tools/windows/thirdparty.sh"
zev_win_hidapi
zev_win_xlsxwriter
zev_win_mosquitto
zev_win_sqlite
zev_win_wx

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/tools/windows/mingw64.cmake" \
    -DZEV_WX_PREFIX="$ZEV_WX_PREFIX" -DZEV_HIDAPI_PREFIX="$ZEV_HIDAPI_PREFIX" \
    -DZEV_XLSXWRITER_PREFIX="$ZEV_XLSXWRITER_PREFIX" -DZEV_OPENSSL_PREFIX="$ZEV_OPENSSL_PREFIX" \
    -DZEV_MOSQUITTO_PREFIX="$ZEV_MOSQUITTO_PREFIX" -DZEV_SQLITE_PREFIX="$ZEV_SQLITE_PREFIX" >/dev/null
cmake --build "$build" -j2
cmake --build "$build" --target windows_packages
echo "Windows program: $build/zev-datalogger.exe"
ls "$build"/zev-datalogger-*-win64.zip "$build"/zev-datalogger-*-win64-setup.exe
