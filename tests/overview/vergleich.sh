#!/usr/bin/env bash
# Runs the export probe (under wine for the Windows build) in a scratch folder
# and compares its files with the ones kept in tests/overview/erwartet: the CSV
# and the report byte for byte, the workbook cell by cell as openpyxl reads it
# (its zip holds times of writing).
#   vergleich.sh PROBE [EMULATOR]      vergleich.sh --neu PROBE  writes them anew
set -euo pipefail
src=$(cd "$(dirname "$0")" && pwd)
neu=0
if [ "${1:-}" = --neu ]; then neu=1; shift; fi
probe=$1
emulator=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && $emulator "$probe")
/usr/bin/python3 "$src/export_lesen.py" xlsx "$work/teilnehmer.xlsx" >"$work/teilnehmer.xlsx.txt"
if [ $neu = 1 ]; then
    cp "$work/teilnehmer.csv" "$work/bericht.html" "$work/teilnehmer.xlsx.txt" "$src/erwartet/"
    exit 0
fi
status=0
for f in teilnehmer.csv bericht.html teilnehmer.xlsx.txt; do
    cmp "$src/erwartet/$f" "$work/$f" || { diff <(xxd "$src/erwartet/$f") <(xxd "$work/$f") | head -20; status=1; }
done
[ $status = 0 ] && echo "the exports are the ones kept in tests/overview/erwartet"
exit $status
