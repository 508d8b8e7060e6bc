#!/usr/bin/env bash
# zev-datalogger --pruefbericht of the shipped program: in a site folder
# without a store it writes nothing and exits 2 with a message; after a walk
# with the simulator it rebuilds the site from the store without a window and
# writes a record that poppler's pdfinfo and pdftotext read: A4, every
# participant with its verdict, umlauts intact, no local path.
#
#   pruefbericht_program_test.sh BUILD_DIR SOURCE_DIR      (needs a display and xdotool)
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d)
. "$(dirname "$0")/program_helpers.sh"
export XDG_DATA_HOME="$work/data"
trap 'if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

cd "$work"
printf 'Eintrag: Zimmer M\xfcller\t064 226 001 000 001\r\nEintrag: Flur\t005 000 000 000 001\r\nEintrag: K\xfcche\t007 000 000 000 001\r\n' >konfig.vlk

echo "== nothing to report: status 2, a message, no file"
status=0
"$build/zev-datalogger" --pruefbericht "$work/leer.pdf" 2>"$work/leer.err" || status=$?
[ "$status" -eq 2 ] || fail "status $status without a store"
grep -q "kein Prüfbericht" "$work/leer.err" || fail "no message: $(cat "$work/leer.err")"
[ ! -e "$work/leer.pdf" ] || fail "a record was written without a store"
[ ! -e "$work/data/zev-datalogger/archiv" ] || fail "a store was begun for a record"

echo "== after a walk: the record from the store"
start_program
sim send 'RX;050;001;064;226;001;000;001'
sim send 'RX;045;001;005;000;000;000;001'
sim send 'RX;060;001;009;000;000;000;001'
wait_for '[ "$(stat reports_delivered)" -eq 3 ]'
# The store is written within 0.2 s.
sleep 0.5
end_program
"$build/zev-datalogger" --pruefbericht "$work/bericht.pdf" 2>"$work/bericht.err" ||
    fail "status $? after a walk: $(cat "$work/bericht.err")"
pdfinfo "$work/bericht.pdf" | grep -q "(A4)" || fail "not A4: $(pdfinfo "$work/bericht.pdf")"
text=$(pdftotext -layout "$work/bericht.pdf" -)
for zeile in "Zimmer Müller +123456 .*bestanden" "Flur +5 .*bestanden" "Küche +7 .*nicht gehört" \
             "Seite 1 von" "Nicht im Verzeichnis" "unbekannt +9 "; do
    grep -Eq "$zeile" <<<"$text" || fail "no line like '$zeile' in the record:
$text"
done
if grep -q "$work" <<<"$text"; then fail "the record names a local path"; fi
echo "ok"
