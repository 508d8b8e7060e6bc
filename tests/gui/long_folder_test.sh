#!/usr/bin/env bash
# The shipped program started in a working folder whose path is longer than
# 1024 bytes, and in one longer than PATH_MAX, with the simulator preloaded in
# place of hidapi: it shows no error box, names the sender from the
# konfig.vlk of that folder and ends cleanly.
#
#   long_folder_test.sh BUILD_DIR      (needs a display and xdotool)
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
. "$(dirname "$0")/program_helpers.sh"
segment=$(printf 'o%.0s' $(seq 200))

for stufen in 6 22; do
    echo "== started $stufen folders of 200 bytes deep"
    rm -rf "$work/tief" "$work/data" "$HIDSIM_SOCKET"
    export XDG_DATA_HOME="$work/data"
    # Step by step: the whole path is too long for a single call.
    (
        cd "$work" && mkdir tief && cd tief
        for _ in $(seq "$stufen"); do mkdir "$segment" && cd "$segment"; done
        printf 'Eintrag: Zimmer lang\t064 226 001 000 001\r\n' >konfig.vlk
        LD_PRELOAD="$build/libhidsim.so${LD_PRELOAD:+:$LD_PRELOAD}" exec "$build/zev-datalogger"
    ) 2>"$work/stderr" &
    pid=$!
    wait_for '[ -S "$HIDSIM_SOCKET" ] && [ "$(stat opens 2>/dev/null)" = 1 ]'
    sim send 'RX;050;001;064;226;001;000;001'
    wait_for '[ "$(stat reports_delivered)" -eq 1 ]'
    wait_for "xdotool search --onlyvisible --pid $pid --name '^$title\$' >/dev/null"
    # An error box would come up as soon as the program waits for input.
    sleep 1
    for win in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
        name=$(xdotool getwindowname "$win" 2>/dev/null || true)
        [ "$name" = "$title" ] || fail "a window besides the main window: '$name'"
    done
    # A signal, not a close request by title: other tests' windows carry that title too.
    kill -TERM "$pid"
    status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "exit status $status"
    grep -q '"Zimmer lang","  1234561","Taster REQ"' "$work"/data/zev-datalogger/journal/*.csv ||
        fail "the sender was not named from konfig.vlk"
done
echo "started deep below the path limits without an error box, read konfig.vlk there and ended cleanly"
