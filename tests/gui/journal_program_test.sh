#!/usr/bin/env bash
# The shipped program's journal, with the simulator preloaded in place of
# hidapi: after telegrams, an unplug and a replug, the journal of a program
# killed with SIGKILL holds exactly the rows of its table, byte for byte as
# Datei > Speichern writes them; with a data folder that cannot be made, the
# program logs every row as before and says so once on stderr.
#
#   journal_program_test.sh BUILD_DIR SOURCE_DIR      (needs a display and xdotool)
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d)
. "$(dirname "$0")/program_helpers.sh"

# A name with an umlaut (Windows-1252 in the directory, UTF-8 in the log).
printf 'Eintrag: Zimmer M\xfcller\t064 226 001 000 001\r\n' >"$work/konfig.vlk"

starten() {
    rm -f "$HIDSIM_SOCKET"
    (cd "$work" && LD_PRELOAD="$build/libhidsim.so${LD_PRELOAD:+:$LD_PRELOAD}" exec "$build/zev-datalogger") \
        2>"$work/stderr" &
    pid=$!
    wait_for '[ -S "$HIDSIM_SOCKET" ] && [ "$(stat opens 2>/dev/null)" = 1 ]'
}

# The rows: "verbunden", three telegrams, "Verbindung getrennt", "Verbunden", two telegrams.
live_rows() {
    # Queued reports are read one after the other, in order.
    sim send 'RX;050;001;064;226;001;000;001'
    sim send 'RX;050;001;064;226;001;000;129'
    sim send 'RX;050;004;009;000;000;000;001'
    wait_for '[ "$(stat reports_delivered)" -eq 3 ]'
    sim unplug
    wait_for '[ "$(stat open_handles)" -eq 0 ]'
    sim plug
    wait_for '[ "$(stat opens)" -eq 2 ]'
    sim send 'RX;050;001;064;226;001;000;001'
    sim send 'RX;050;161;064;226;001;000;002'
    wait_for '[ "$(stat reports_delivered)" -eq 5 ]'
}

# Datei > Speichern from the keyboard, into the file $1.
speichern() {
    local win dialog
    win=$(timeout 30 xdotool search --sync --onlyvisible --name "^$title\$" | head -1)
    [ -n "$win" ] || fail "no main window"
    xdotool windowfocus --sync "$win"
    xdotool key F10 Down Down Return
    # The dialog exists hidden from the start: only a shown one counts.
    dialog=$(timeout 30 xdotool search --sync --onlyvisible --name '^Speichern unter\.\.\.$' | head -1)
    [ -n "$dialog" ] || fail "no save dialog"
    xdotool windowfocus --sync "$dialog"
    # The chooser settles between steps; keys sent too early are lost.
    sleep 0.5
    xdotool key ctrl+a
    sleep 0.3
    xdotool type --delay 20 "$1"
    sleep 0.5
    xdotool key Return
    # The file appears under its name only once it is complete.
    wait_for "[ -f '$1' ]"
}

# The table's rows in order, first and last column, as the save holds them.
spalten() {
    python3 -c '
import sys
for rec in open(sys.argv[1], "rb").read().split(b"\r")[:-1]:
    cells = rec[1:-1].split(b"\",\"")
    print(cells[0].decode() if cells[3] == b"" else cells[3].decode())' "$1"
}

echo "== killed while running: the journal holds the table's rows"
export XDG_DATA_HOME="$work/data"
starten
live_rows
speichern "$work/saved.csv"
expected='verbunden
Taster REQ
Taster REQ low batt
ACK
Verbindung getrennt
Verbunden
Taster REQ
ACK Lebendmeldung 10 Min'
[ "$(spalten "$work/saved.csv")" = "$expected" ] || fail "the saved table: $(spalten "$work/saved.csv")"
grep -q 'Zimmer M'$'\xc3\xbc''ller' "$work/saved.csv" || fail "no UTF-8 name in the saved table"
# One more row after the save, more than a second before the kill.
sim send 'RX;050;001;064;226;001;000;001'
wait_for '[ "$(stat reports_delivered)" -eq 6 ]'
sleep 1.5
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
pid=""
journals=("$work"/data/zev-datalogger/journal/*)
[ "${#journals[@]}" -eq 1 ] || fail "expected one journal: ${journals[*]}"
[[ $(basename "${journals[0]}") =~ ^ZEV_journal_[0-9]{4}_[0-9]{2}_[0-9]{2}_[0-9]{6}\.csv$ ]] ||
    fail "journal name: ${journals[0]}"
python3 - "$work/saved.csv" "${journals[0]}" <<'EOF' || fail "journal and saved table differ"
import re, sys
saved, journal = (open(p, "rb").read() for p in sys.argv[1:3])
# The saved rows byte for byte, then the row that came after the save.
if not journal.startswith(saved):
    sys.exit("journal does not begin with the saved table:\n%r\n%r" % (journal, saved))
rest = journal[len(saved):]
if not re.fullmatch(rb'"\d{4}/\d\d/\d\d \d\d:\d\d:\d\d","Zimmer M\xc3\xbcller","  1234561","Taster REQ"\r', rest):
    sys.exit("after the saved rows: %r" % rest)
EOF
if grep -q "kann das Journal .* nicht schreiben\|hidsim: misuse" "$work/stderr"; then fail "unexpected stderr"; fi

echo "== a data folder that cannot be made: every row is logged, one line on stderr"
# A file where the program's folder would go.
mkdir "$work/data2"
touch "$work/data2/zev-datalogger"
export XDG_DATA_HOME="$work/data2"
starten
live_rows
speichern "$work/saved2.csv"
[ "$(spalten "$work/saved2.csv")" = "$expected" ] || fail "the saved table: $(spalten "$work/saved2.csv")"
python3 "$src/tools/scripts/close_window.py" "$title"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$(grep -c "journal" "$work/stderr")" -eq 1 ] || fail "expected one line about the journal on stderr"
grep -q "^zev-datalogger: kann das Journal $work/data2/zev-datalogger/journal nicht schreiben: " "$work/stderr" ||
    fail "stderr does not name the folder"
echo "journal held every row of the killed program; without a journal folder every row was logged"
