#!/usr/bin/env bash
# The shipped program with the simulator preloaded, searched from the
# keyboard: Ctrl+F, a text typed and Enter show the first hit in the log; a
# telegram of that sender arriving joins the hits; F3 and Shift+F3 in the main
# window step through them, also with the search window closed. The search
# window's title tells which hit the log shows. Needs xdotool.
set -euo pipefail
build=$1
src=$2
work=$(mktemp -d)
. "$(dirname "$0")/program_helpers.sh"
export XDG_DATA_HOME="$work/data"

cd "$work"
printf 'Eintrag: Flur\t005 000 000 000 001\r\nEintrag: Zimmer M\xfcller\t064 226 001 000 001\r\n' >konfig.vlk
start_program
for t in 'RX;050;001;005;000;000;000;001' 'RX;050;001;064;226;001;000;001' 'RX;050;001;005;000;000;000;001' \
         'RX;020;001;064;226;001;000;129' 'RX;050;001;005;000;000;000;001'; do
    sim send "$t"
done
wait_for '[ "$(stat reports_delivered)" -eq 5 ]'

main_window=$(xdotool search --sync --onlyvisible --pid "$pid" --name "^$title\$" | head -1)
search_title() {
    local w
    for w in $(xdotool search --all --pid "$pid" --name '^Suchen' 2>/dev/null); do xdotool getwindowname "$w"; done | head -1
}
shown() { xdotool search --all --onlyvisible --pid "$pid" --name '^Suchen' 2>/dev/null | head -1; }
# A busy program may miss a key: Ctrl+F is tried again.
for _ in 1 2 3; do
    xdotool windowfocus --sync "$main_window"
    xdotool key ctrl+f
    for _ in $(seq 50); do [ -n "$(shown)" ] && break; sleep 0.1; done
    [ -n "$(shown)" ] && break
done
win=$(shown)
[ -n "$win" ] || fail "Ctrl+F opened no search window"
xdotool windowfocus --sync "$win"
# The text field has the focus; any case finds the name.
xdotool type --delay 30 'ZIMMER M'
xdotool key Return
wait_for '[ "$(search_title)" = "Suchen: Treffer 1 von 2" ]'

# A telegram of that sender while the window is open.
sim send 'RX;040;001;064;226;001;000;001'
wait_for '[ "$(stat reports_delivered)" -eq 6 ]'
wait_for '[ "$(search_title)" = "Suchen: Treffer 1 von 3" ]'
xdotool key Return
wait_for '[ "$(search_title)" = "Suchen: Treffer 2 von 3" ]'

# F3 in the main window, with the search window closed.
python3 "$src/tools/scripts/close_window.py" "Suchen: Treffer 2 von 3"
wait_for '[ -z "$(shown)" ]'
xdotool windowfocus --sync "$main_window"
xdotool key F3
wait_for '[ "$(search_title)" = "Suchen: Treffer 3 von 3" ]'
xdotool key shift+F3
wait_for '[ "$(search_title)" = "Suchen: Treffer 2 von 3" ]'
xdotool key shift+F3
wait_for '[ "$(search_title)" = "Suchen: Treffer 1 von 3" ]'

# Telegrams keep arriving and nothing was lost.
sim send 'RX;050;001;005;000;000;000;001'
wait_for '[ "$(stat reports_delivered)" -eq 7 ]'
end_program
echo "searched from the keyboard: Ctrl+F, Enter, F3 and Shift+F3 stepped through 3 hits, one of them live"
