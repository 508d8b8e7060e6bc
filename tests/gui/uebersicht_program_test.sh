#!/usr/bin/env bash
# The shipped program with the simulator preloaded: the participant overview
# opened with Ctrl+T, fed by the live telegrams, and saved with Ctrl+S through
# its dialog, all from the keyboard. Needs xdotool.
set -euo pipefail
build=$1
src=$2
work=$(mktemp -d)
. "$(dirname "$0")/program_helpers.sh"
export XDG_DATA_HOME="$work/data"

cd "$work"
printf 'Eintrag: Zimmer M\xfcller\t064 226 001 000 001\r\nEintrag: Flur\t005 000 000 000 001\r\n' >konfig.vlk
start_program
sim send 'RX;050;001;064;226;001;000;001' >/dev/null
python3 "$src/tools/scripts/uebersicht.py" "$pid" oeffnen
# Heard while the overview is open: a low battery, and a sender the directory does not name.
sim send 'RX;070;160;064;226;001;000;129' >/dev/null
sim send 'RX;030;001;009;000;000;000;001' >/dev/null
wait_for '[ "$(stat reports_delivered)" -eq 3 ]'
python3 "$src/tools/scripts/uebersicht.py" "$pid" speichern "$work/liste.csv"
wait_for '[ -s "$work/liste.csv" ]'
rows=$(sed -E 's|2[0-9]{3}-[0-9]{2}-[0-9]{2} [0-9:]{8}|T|g' "$work/liste.csv")
expected=$(printf '\xef\xbb\xbf"Name";"Adresse";"Telegramme";"Zuletzt";"Lebendmeldung";"Signal";"Signal min";"Signal max";"Zustand";"Hinweise"\r
"Zimmer M\xc3\xbcller";123456;2;T;T;70;50;70;"low batt";"low batt 1\xc3\x97"\r
"Flur";5;0;;;;;;"nicht geh\xc3\xb6rt";\r
"unbekannt";9;1;T;;30;30;30;"schwaches Signal";\r')
if [ "$rows" != "$expected" ]; then echo "saved overview:"; cat -A "$work/liste.csv"; exit 1; fi

end_program
echo "the overview opened with Ctrl+T, followed the telegrams and was saved with Ctrl+S"
