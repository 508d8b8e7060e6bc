#!/usr/bin/env bash
# The shipped program, started as a user would, with the simulator preloaded in
# place of hidapi: it polls while the receiver is absent, opens it when plugged,
# logs what it reads (and nothing for reports cut short), and ends cleanly on a
# close request with nothing left open. Needs xdotool for the Datei menu.
set -euo pipefail
build=$1
src=$2
work=$(mktemp -d)
. "$(dirname "$0")/program_helpers.sh"
# The receiver starts absent here; the journal stays in the scratch folder.
unset HIDSIM_START
export XDG_DATA_HOME="$work/data"

cd "$work"
LD_PRELOAD="$build/libhidsim.so${LD_PRELOAD:+:$LD_PRELOAD}" "$build/zev-datalogger" ignored-argument 2>"$work/stderr" &
pid=$!
wait_for '[ -S "$HIDSIM_SOCKET" ] && sim stats >/dev/null 2>&1'
wait_for '[ "$(stat enumerations)" -ge 3 ]'
[ "$(stat opens)" -eq 0 ]
sim plug >/dev/null
wait_for '[ "$(stat opens)" -eq 1 ]'
sim send 'RX;050;001;064;226;001;000;001' >/dev/null
wait_for '[ "$(stat reports_delivered)" -eq 1 ]'
# Reports shorter than the telegram before them, without a zero byte ("R" and
# "RX;099;004;"), give no row; the telegram after them does.
sim sendhex 52 >/dev/null
sim sendhex 52583B3039393B3030343B >/dev/null
sim send 'RX;050;004;064;226;001;000;001' >/dev/null
wait_for '[ "$(stat reports_delivered)" -eq 4 ]'
python3 "$src/tools/scripts/datei_menu.py" "$pid" speichern "$work/log.csv"
wait_for '[ "$(tr -cd "\r" <"$work/log.csv" 2>/dev/null | wc -c)" -ge 4 ]'
rows=$(tr '\r' '\n' <"$work/log.csv" | sed -E 's|^"20[0-9]+/[0-9]{2}/[0-9]{2} [0-9:]{8}"|"T"|')
expected='"","","",""
"Verbunden","","",""
"T","unbekannt","  1234561","Taster REQ"
"T","unbekannt","  1234561","ACK"'
if [ "$rows" != "$expected" ]; then echo "saved log:"; cat -A "$work/log.csv"; exit 1; fi

python3 "$src/tools/scripts/close_window.py" "$title"
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then echo "exit status $status"; cat "$work/stderr"; exit 1; fi
if grep -q "hidsim: misuse" "$work/stderr"; then cat "$work/stderr"; exit 1; fi

# Logout, shutdown or Ctrl+C: the same clean end, with exit status 0.
for signal in TERM INT HUP; do
    rm -f "$HIDSIM_SOCKET"
    HIDSIM_START=plugged LD_PRELOAD="$build/libhidsim.so${LD_PRELOAD:+:$LD_PRELOAD}" "$build/zev-datalogger" 2>"$work/stderr" &
    pid=$!
    wait_for '[ -S "$HIDSIM_SOCKET" ] && sim stats >/dev/null 2>&1'
    wait_for '[ "$(stat opens)" -eq 1 ]'
    sim send 'RX;050;001;064;226;001;000;001' >/dev/null
    wait_for '[ "$(stat reports_delivered)" -eq 1 ]'
    kill -"$signal" "$pid"
    status=0
    wait "$pid" || status=$?
    if [ "$status" -ne 0 ]; then echo "SIG$signal: exit status $status"; cat "$work/stderr"; exit 1; fi
    if grep -q "hidsim: misuse" "$work/stderr"; then cat "$work/stderr"; exit 1; fi
done
echo "program polled, connected, logged the reports and ended cleanly, also on SIGTERM, SIGINT and SIGHUP"
