#!/usr/bin/env bash
# The shipped program asked to end by a signal while a modal dialog is open:
# the close question, a file dialog, the file chooser's own question before
# it overwrites, the error box. Each time it ends by itself with status 0, its
# journal holds every row of the table and the receiver is closed (the
# simulator reports a handle left open as misuse).
#
#   signal_dialog_test.sh BUILD_DIR SOURCE_DIR      (needs a display and xdotool)
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d)
. "$(dirname "$0")/program_helpers.sh"

# The shown window whose whole title matches the pattern $1 (ASCII only: the
# umlauts of a title do not match under LANG=C).
shown() { xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null | head -1; }

printf 'Eintrag: Pager 7\t007 000 000 000 127\r\n' >"$work/pager.pag"
touch "$work/vorhanden.csv"

starten() {
    rm -rf "$HIDSIM_SOCKET" "$work/data"
    (cd "$work" && XDG_DATA_HOME="$work/data" LD_PRELOAD="$build/libhidsim.so${LD_PRELOAD:+:$LD_PRELOAD}" \
        exec "$build/zev-datalogger") 2>"$work/stderr" &
    pid=$!
    wait_for '[ -S "$HIDSIM_SOCKET" ] && [ "$(stat opens 2>/dev/null)" = 1 ]'
    sim send 'RX;050;001;064;226;001;000;001'
    sim send 'RX;050;004;064;226;001;000;001'
    wait_for '[ "$(stat reports_delivered)" -eq 2 ]'
    main=$(timeout 30 xdotool search --sync --all --onlyvisible --pid "$pid" --name "^$title\$" | head -1)
    [ -n "$main" ] || fail "no main window"
}

# Opens a menu entry from the keyboard: F10, then the keys given, until a
# shown window titled $1 appears.
menu() {
    local dialog=$1
    shift
    for _ in 1 2 3; do
        xdotool windowfocus --sync "$main"
        xdotool key F10
        sleep 0.5
        xdotool key "$@"
        for _ in $(seq 50); do [ -n "$(shown "$dialog")" ] && return 0; sleep 0.1; done
        xdotool key Escape Escape
    done
    fail "the dialog $dialog did not open"
}

windows() { xdotool search --onlyvisible --pid "$pid" --name "" 2>/dev/null | wc -l; }

# Types a path into the shown file dialog titled $1 and chooses it, until the
# condition $3 holds (the path's completion may swallow a Return).
waehlen() {
    local dialog i
    dialog=$(shown "$1")
    xdotool windowfocus --sync "$dialog"
    sleep 0.5
    xdotool key ctrl+a
    xdotool type --delay 5 "$2"
    for _ in 1 2 3; do
        sleep 0.5
        xdotool key --window "$dialog" Return
        for i in $(seq 30); do eval "$3" && return 0; sleep 0.1; done
    done
    fail "choosing $2 in $1: never $3"
}

# The signal $1 with the dialog $2 on the screen.
beenden_mit() {
    local titel=$2
    wait_for '[ -n "$(shown "$titel")" ]'
    kill -"$1" "$pid"
    local status=0 i
    for i in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "SIG$1 with \"$2\" open: the program did not end"
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "SIG$1 with \"$2\" open: exit status $status"
    if grep -q "hidsim: misuse\|CRITICAL" "$work/stderr"; then fail "SIG$1 with \"$2\" open: stderr"; fi
    local journal rows
    journal=$(echo "$work"/data/zev-datalogger/journal/ZEV_journal_*.csv)
    rows=$(tr -cd '\r' <"$journal" | wc -c)
    [ "$rows" -eq 3 ] || fail "SIG$1 with \"$2\" open: $rows rows in the journal, not 3"
    echo "SIG$1 with \"$2\" open: ended, journal complete, receiver closed"
}

frage='vor dem schlie.*en speichern\?'
for signal in TERM HUP; do
    echo "== the close question"
    starten
    menu "Datei .*ffnen\\.\\.\\." Right Down Down Down Down Return
    waehlen "Datei .*ffnen\\.\\.\\." "$work/pager.pag" '[ -z "$(shown "Datei .*ffnen\\.\\.\\.")" ]'
    python3 "$src/tools/scripts/close_window.py" "$title"
    beenden_mit "$signal" "$frage"

    echo "== a file dialog"
    starten
    menu "Choose a file" Down Return
    beenden_mit "$signal" "Choose a file"
done

echo "== the file chooser's question before it overwrites"
starten
menu "Speichern unter\\.\\.\\." Down Down Return
# GTK's question has no title of its own: the chooser stays, with another window.
n=$(windows)
waehlen "Speichern unter\\.\\.\\." "$work/vorhanden.csv" '[ "$(windows)" -gt "$n" ]'
beenden_mit TERM "Speichern unter\\.\\.\\."
[ ! -s "$work/vorhanden.csv" ] || fail "the file was overwritten"

echo "== the error box"
starten
menu "Speichern unter\\.\\.\\." Down Down Return
# The running journal: the save is refused with the error box.
n=$(windows)
waehlen "Speichern unter\\.\\.\\." "$(echo "$work"/data/zev-datalogger/journal/ZEV_journal_*.csv)" '[ "$(windows)" -gt "$n" ]'
# "Replace" is the chooser's default answer.
sleep 0.5
xdotool key Return
beenden_mit TERM "Fehler"
echo "every signal ended the program cleanly, whatever dialog was open"
