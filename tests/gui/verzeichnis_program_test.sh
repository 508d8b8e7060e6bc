#!/usr/bin/env bash
# The shipped program with the simulator preloaded: an unknown sender named
# from the overview (Ctrl+T, Down, Ctrl+N, the name typed, Enter), all from the
# keyboard. The log names it from then on, and the closing question saves the
# directory through its dialog, in the file's own bytes. Needs xdotool.
set -euo pipefail
build=$1
src=$2
work=$(mktemp -d)
. "$(dirname "$0")/program_helpers.sh"
export XDG_DATA_HOME="$work/data"

cd "$work"
printf 'Eintrag: Zimmer M\xfcller\t064 226 001 000 001\r\n' >konfig.vlk
start_program
sim send 'RX;050;001;009;000;000;000;001'
python3 "$src/tools/scripts/uebersicht.py" "$pid" oeffnen
python3 "$src/tools/scripts/uebersicht.py" "$pid" aufnehmen 1 'Flur Ost 2'
sim send 'RX;060;001;009;000;000;000;002'
wait_for '[ "$(stat reports_delivered)" -eq 2 ]'
python3 "$src/tools/scripts/datei_menu.py" "$pid" speichern "$work/log.csv"
wait_for '[ "$(tr -cd "\r" <"$work/log.csv" 2>/dev/null | wc -c)" -ge 3 ]'
rows=$(tr '\r' '\n' <"$work/log.csv" | sed -E 's|^"20[0-9]+/[0-9]{2}/[0-9]{2} [0-9:]{8}"|"T"|')
expected='"verbunden","","",""
"T","unbekannt","       91","Taster REQ"
"T","Flur Ost 2","       92","Taster REQ"'
if [ "$rows" != "$expected" ]; then echo "saved log:"; cat -A "$work/log.csv"; exit 1; fi

# The directory changed: closing asks, Yes (the default) saves it as the menu's command does.
python3 "$src/tools/scripts/close_window.py" "$title"
question=$(xdotool search --sync --onlyvisible --pid "$pid" --name '^vor dem schlie.*en speichern\?$' | head -1)
xdotool windowfocus --sync "$question" key Return
python3 - "$src/tools/scripts" "$pid" "$work/neu.vlk" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from datei_menu import beantworten, wait, window
pid = int(sys.argv[2])
dialog = wait(lambda: window(pid, "Datei speichern..."), 20)
if not dialog:
    sys.exit("no save dialog after the question")
beantworten(pid, dialog, "Datei speichern...", sys.argv[3])
PY
wait_for '[ -s "$work/neu.vlk" ]'
printf 'Eintrag: Zimmer M\xfcller\t064 226 001 000 001\r\nEintrag: Flur Ost 2\t009 000 000 000 127\r\n' >expected.vlk
cmp expected.vlk neu.vlk || { cat -A neu.vlk; fail "the saved directory differs"; }
# Saved: the next close asks nothing.
end_program
echo "an unknown sender named from the keyboard, logged by its name and saved with the closing question"
