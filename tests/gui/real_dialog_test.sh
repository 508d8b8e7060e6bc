#!/usr/bin/env bash
# The shipped program's real file dialogs, used from the keyboard: a path typed
# into a folder other than the working folder is the file opened and saved,
# even when the working folder holds a file of the same name.
set -euo pipefail
build=$1
src=$2
work=$(mktemp -d)
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
export HIDSIM_SOCKET="$work/sim.sock"
# The program's journal stays in the scratch folder.
export XDG_DATA_HOME="$work/data"
title=$(sed -n 's/^#define ZEV_TITEL "\(.*\)"$/\1/p' "$build/generated/app/version.h")
. "$src/tests/helpers.sh"
zev_diagnose() { ls -la "$work/cwd" "$work/other"; }

mkdir -p "$work/cwd" "$work/other"
printf '"aus dem Arbeitsordner","","",""\r' >"$work/cwd/log.csv"
printf '"aus dem anderen Ordner","b","c","d"\r' >"$work/other/log.csv"
cd "$work/cwd"
LD_PRELOAD="$build/libhidsim.so${LD_PRELOAD:+:$LD_PRELOAD}" "$build/zev-datalogger" 2>"$work/stderr" &
pid=$!
# The window, found by its exact title within a generous bound.
find_window() {
    timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -1
}
win=$(find_window "$title")
[ -n "$win" ] || fail "no main window"

# Datei menu item number $1 (1 Öffnen, 2 Speichern), then a path typed into
# the dialog titled $2 ($3: the key that moves to the path field).
datei_menu() {
    xdotool windowfocus --sync "$win"
    xdotool key F10
    for _ in $(seq "$1"); do xdotool key Down; done
    xdotool key Return
    local dialog
    dialog=$(find_window "$2")
    [ -n "$dialog" ] || fail "no dialog $2"
    xdotool windowfocus --sync "$dialog"
    # The chooser settles between steps; keys sent too early are lost.
    sleep 0.5
    xdotool key "$3"
    sleep 0.3
    xdotool type --delay 20 "$4"
    sleep 0.5
    xdotool key Return
    wait_for "! xdotool search --onlyvisible --name '^$2\$' >/dev/null 2>&1"
}

datei_menu 1 "Choose a file" ctrl+l "$work/other/log.csv"
datei_menu 2 "Speichern unter..." ctrl+a "$work/other/neu.csv"
wait_for '[ -s "$work/other/neu.csv" ]'
grep -q "aus dem anderen Ordner" "$work/other/neu.csv" || fail "the other folder's log.csv was not the one opened"
grep -q "aus dem Arbeitsordner" "$work/other/neu.csv" && fail "the working folder's log.csv was opened"
[ -e "$work/cwd/neu.csv" ] && fail "saved into the working folder"
ls "$work/cwd" | grep -q ZEV_log && fail "saved under the offered name"

python3 "$src/tools/scripts/close_window.py" "$title"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { cat "$work/stderr"; fail "exit status $status"; }

# A folder whose name is not UTF-8 (Latin-1 "Stationär", as an old system wrote
# it on a USB stick): names typed there are the files opened and saved.
alt=$work/$(printf 'Station\xe4r')
mkdir "$alt"
printf '"vom Stick","b","c","d"\r' >"$alt/stick.csv"
printf 'alt' >"$alt/ZEV_log_$(date +%Y_%m_%d)"
cd "$alt"
LD_PRELOAD="$build/libhidsim.so${LD_PRELOAD:+:$LD_PRELOAD}" "$build/zev-datalogger" 2>"$work/stderr" &
pid=$!
win=$(find_window "$title")
[ -n "$win" ] || fail "no main window"
datei_menu 1 "Choose a file" ctrl+l "stick.csv"
datei_menu 2 "Speichern unter..." ctrl+a "neu.csv"
wait_for '[ -s "$alt/neu.csv" ]'
grep -q "vom Stick" "$alt/neu.csv" || fail "stick.csv was not loaded in the Latin-1 folder"
[ "$(cat "$alt/ZEV_log_$(date +%Y_%m_%d)")" = alt ] || fail "saved under the offered name"
python3 "$src/tools/scripts/close_window.py" "$title"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { cat "$work/stderr"; fail "exit status $status"; }
# A name longer than the file system allows (260 bytes), typed into Datei >
# Speichern and into Konfiguration > Speichern unter...: the program says
# "Fehler" as for any file it cannot write, writes nothing, and afterwards
# closes normally.
lang=$work/lang
mkdir "$lang"
cd "$lang"
LD_PRELOAD="$build/libhidsim.so${LD_PRELOAD:+:$LD_PRELOAD}" "$build/zev-datalogger" 2>"$work/stderr" &
pid=$!
win=$(find_window "$title")
[ -n "$win" ] || fail "no main window"
name=$(printf 'n%.0s' $(seq 260))
for menu in "Down Down:Speichern unter..." "Right Down Down Down:Datei speichern..."; do
    dialog=${menu#*:}
    xdotool windowfocus --sync "$win"
    xdotool key F10
    sleep 0.3
    xdotool key ${menu%%:*} Return
    d=$(find_window "$dialog")
    [ -n "$d" ] || fail "no dialog $dialog"
    xdotool windowfocus --sync "$d"
    sleep 0.5
    xdotool key ctrl+a
    sleep 0.3
    xdotool type --delay 2 "$lang/$name"
    sleep 0.5
    xdotool key --window "$d" Return
    # The newest window of that title: the main window may match as well.
    fehler=$(timeout 30 xdotool search --sync --onlyvisible --name '^Fehler$' | tail -1)
    [ -n "$fehler" ] || fail "no \"Fehler\" after a name of 260 bytes in $dialog"
    [ -z "$(ls -A "$lang")" ] || fail "$dialog with a name of 260 bytes wrote $(ls -A "$lang")"
    # Keys sent before the box is ready are lost: until it is gone.
    for _ in 1 2 3 4 5; do
        sleep 0.5
        xdotool windowfocus --sync "$fehler"
        xdotool key Return
        for _ in $(seq 20); do
            xdotool search --onlyvisible --name '^Fehler$' | grep -qx "$fehler" || break 2
            sleep 0.1
        done
    done
    xdotool search --onlyvisible --name '^Fehler$' | grep -qx "$fehler" && fail "the Fehler box did not close"
done
python3 "$src/tools/scripts/close_window.py" "$title"
wait_for '! kill -0 "$pid" 2>/dev/null'
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { cat "$work/stderr"; fail "exit status $status"; }
echo "opened and saved the files typed into the real dialogs; a name too long is refused with Fehler"
