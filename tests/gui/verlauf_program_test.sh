#!/usr/bin/env bash
# The shipped program with the simulator preloaded: the overview opened with
# Ctrl+T, a participant's history with Down and Enter on its row, all from the
# keyboard; the history follows and goes with the program. Needs xdotool.
set -euo pipefail
build=$1
src=$2
work=$(mktemp -d)
. "$(dirname "$0")/program_helpers.sh"
export XDG_DATA_HOME="$work/data"

cd "$work"
printf 'Eintrag: Flur\t005 000 000 000 001\r\nEintrag: Zimmer M\xfcller\t064 226 001 000 001\r\n' >konfig.vlk
start_program
sim send 'RX;050;001;064;226;001;000;001'
python3 "$src/tools/scripts/uebersicht.py" "$pid" oeffnen
python3 "$src/tools/scripts/uebersicht.py" "$pid" verlauf 1
history=$(xdotool search --all --onlyvisible --pid "$pid" --name "^Verlauf:")
[ "$(echo "$history" | wc -l)" -eq 1 ] || fail "not one history window: $history"
name=$(xdotool getwindowname "$history")
# Whatever bytes the umlaut takes in the window system's encoding.
[[ "$name" == "Verlauf: Zimmer M"*"ller 123456" ]] || fail "history titled '$name'"
# The program ends cleanly with the history open while telegrams arrive.
sim send 'RX;020;001;064;226;001;000;129'
wait_for '[ "$(stat reports_delivered)" -eq 2 ]'
sleep 0.5
end_program
echo "a history opened with Enter on the overview's row, titled '$name', and closed with the program"
