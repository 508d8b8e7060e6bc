#!/usr/bin/env bash
# The Windows program under wine, started as a user would in a folder whose name
# has an umlaut, with a Windows-1252 konfig.vlk and the simulator in place of
# hidapi.dll, driven over TCP: it shows its window, connects, reads telegrams,
# notices unplug and replug, and a close request while connected ends it with
# status 0 and no message box. Its command line first: --version prints and
# ends with 0, an unknown option is refused with 2, neither opens a window.
set -euo pipefail
build=$1
src=$2
title=$(sed -n 's/^#define ZEV_TITEL "\(.*\)"$/\1/p' "$build/generated/app/version.h")
. "$src/tests/windows/common.sh"
work=$(mktemp -d)
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
dir="$work/Prüfung"
mkdir "$dir"
printf 'Eintrag: M\xfcller, Hans\t064 226 001 000 001\r\n' >"$dir/konfig.vlk"
port=$(free_port)
export HIDSIM_SOCKET=127.0.0.1:$port HIDSIM_START=plugged

version=$(sed -n 's/^#define ZEV_VERSION "\(.*\)"$/\1/p' "$build/generated/app/version.h")
status=0
out=$(cd "$dir" && "$wine" "$build/zev-datalogger.exe" --version 2>"$work/stderr") || status=$?
[ "$status" -eq 0 ] && [ "$(printf '%s' "$out" | tr -d '\r')" = "zev-datalogger $version" ] ||
    { echo "--version: status $status, $out"; cat "$work/stderr"; exit 1; }
status=0
(cd "$dir" && "$wine" "$build/zev-datalogger.exe" --unbekannt 2>"$work/stderr" >/dev/null) || status=$?
[ "$status" -eq 2 ] && grep -q '^zev-datalogger: unbekannte Option --unbekannt' "$work/stderr" ||
    { echo "--unbekannt: status $status"; cat "$work/stderr"; exit 1; }

# build/ holds the simulator as hidapi.dll beside the program.
(cd "$dir" && exec "$wine" "$build/zev-datalogger.exe" ignored-argument) 2>"$work/stderr" &
pid=$!
wait_for '[ "$(stat opens)" -eq 1 ]' 120
wait_for 'close_window "$title" --probe'
sim send 'RX;050;001;064;226;001;000;001' >/dev/null
wait_for '[ "$(stat reports_delivered)" -eq 1 ]'
sim unplug >/dev/null
wait_for '[ "$(stat closes)" -eq 1 ]'
before=$(stat enumerations)
wait_for '[ "$(stat enumerations)" -gt $before ]'
sim plug >/dev/null
wait_for '[ "$(stat opens)" -eq 2 ]'
sim send 'RX;050;004;064;226;001;000;001' >/dev/null
wait_for '[ "$(stat reports_delivered)" -eq 2 ]'
[ "$(stat misuse)" -eq 0 ]

close_window "$title"
status=0
for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
    echo "the program did not end after the close request (a message box?)"
    exit 1
fi
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then echo "exit status $status"; cat "$work/stderr"; exit 1; fi
if grep -q "hidsim: misuse" "$work/stderr"; then cat "$work/stderr"; exit 1; fi
echo "window shown, connected, two telegrams read, unplug and replug noticed, closed with status 0"
