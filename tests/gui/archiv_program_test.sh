#!/usr/bin/env bash
# The site's store of the shipped program, with the simulator preloaded:
# the overview saved as CSV and workbook before a kill -9 and after the
# restart is the same; the store read with Python's sqlite3 holds what the
# program was sent; at 1000 telegrams a second a kill -9 leaves the journal
# and the store within 0.2 s of what the reader took; a site box started
# beside the window in the same folder says so and runs without the store.
#
#   archiv_program_test.sh BUILD_DIR SOURCE_DIR      (needs a display and xdotool)
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d)
. "$(dirname "$0")/program_helpers.sh"
export XDG_DATA_HOME="$work/data"
store_folder="$work/data/zev-datalogger/archiv"
ohne=""
trap 'if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; fi; if [ -n "$ohne" ]; then kill -9 "$ohne" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

cd "$work"
printf 'Eintrag: Zimmer M\xfcller\t064 226 001 000 001\r\nEintrag: Flur\t005 000 000 000 001\r\n' >konfig.vlk

kill_program() {
    kill -9 "$pid"
    wait "$pid" 2>/dev/null || true
    pid=""
}

save_overview() { # the overview as $1.csv and $1.xlsx, read back by Python's csv and openpyxl
    python3 "$src/tools/scripts/uebersicht.py" "$pid" oeffnen
    python3 "$src/tools/scripts/uebersicht.py" "$pid" speichern "$work/$1.csv"
    wait_for "[ -s '$work/$1.csv' ]"
    python3 "$src/tools/scripts/uebersicht.py" "$pid" speichern "$work/$1.xlsx"
    wait_for "[ -s '$work/$1.xlsx' ]"
    /usr/bin/python3 "$src/tests/overview/export_lesen.py" csv "$work/$1.csv" >"$work/$1.csv.txt"
    /usr/bin/python3 "$src/tests/overview/export_lesen.py" xlsx "$work/$1.xlsx" >"$work/$1.xlsx.txt"
}

echo "== killed and started again: the overview is the same"
start_program
sim send 'RX;050;001;064;226;001;000;001'
sim send 'RX;070;160;064;226;001;000;129'
sim send 'RX;030;001;009;000;000;000;001'
sim send 'RX;060;161;064;226;001;000;002'
sim send 'RX;045;001;005;000;000;000;001'
wait_for '[ "$(stat reports_delivered)" -eq 5 ]'
save_overview vorher
# The store is written within 0.2 s; the journal's rows are its rows.
sleep 0.5
kill_program
start_program
save_overview nachher
cmp "$work/vorher.csv" "$work/nachher.csv" || { diff "$work/vorher.csv.txt" "$work/nachher.csv.txt"; fail "the CSV differs after the restart"; }
# Apart from the time it was written: the row "Erstellt".
erstellt="^s$(printf Erstellt | od -An -tx1 | tr -d ' \n') "
if ! diff <(grep -v "$erstellt" "$work/vorher.xlsx.txt") <(grep -v "$erstellt" "$work/nachher.xlsx.txt"); then
    fail "the workbook differs after the restart"
fi
grep -q "$(printf '"Zimmer M\xc3\xbcller";123456;3;')" "$work/nachher.csv" || fail "the counts did not come back: $(cat "$work/nachher.csv")"
end_program

echo "== the store read by Python's sqlite3"
python3 - "$store_folder" "$work" <<'EOF' || fail "the store as Python's sqlite3 reads it"
import glob, os, sqlite3, sys
folder, site = sys.argv[1], sys.argv[2]
files = glob.glob(os.path.join(folder, "ZEV_archiv_*.sqlite"))
assert len(files) == 1, files
db = sqlite3.connect("file:%s?mode=ro" % files[0], uri=True)
assert db.execute("PRAGMA user_version").fetchone() == (2,)
assert db.execute("SELECT pfad FROM standort").fetchall() == [(os.path.realpath(site),)], db.execute("SELECT pfad FROM standort").fetchall()
rows = db.execute("""SELECT t.adresse, t.status, t.rufart, t.signal, t.empfaenger, t.nr, n.name, l.name
                     FROM telegramme t LEFT JOIN namen n ON n.id = t.name JOIN laeufe l ON l.id = t.lauf
                     ORDER BY t.rowid""").fetchall()
runs = [r[0] for r in db.execute("SELECT name FROM laeufe WHERE empfaenger = 0 ORDER BY id")]
assert len(runs) == 2, runs
expected = [(123456, 1, 1, 50, 0, 1, "Zimmer M\u00fcller"), (123456, 129, 160, 70, 0, 2, "Zimmer M\u00fcller"),
            (9, 1, 1, 30, 0, 3, None), (123456, 2, 161, 60, 0, 4, None), (5, 1, 1, 45, 0, 5, "Flur")]
assert [r[:7] for r in rows] == expected, rows
assert {r[7] for r in rows} == {runs[0]}, rows
# Times to the millisecond, the connection rows of both runs.
assert all(z > 1.7e12 for (z,) in db.execute("SELECT zeit FROM telegramme")), "times in ms"
assert [t for (t,) in db.execute("SELECT text FROM verbindungen ORDER BY rowid")] == ["verbunden", "verbunden"]
EOF

echo "== kill -9 at 1000 telegrams a second"
rm -rf "$work/data"
start_program
# Killed while the stream goes on, by the sender itself right after it asked
# how many the program had read.
read=$(python3 - "$HIDSIM_SOCKET" "$pid" <<'EOF'
import json, os, signal, socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
f = s.makefile("rwb")
start = time.monotonic()
for i in range(3000):
    wait = start + i / 1000 - time.monotonic()
    if wait > 0:
        time.sleep(wait)
    f.write(b"send RX;050;001;%03d;%03d;001;000;001\n" % (i & 255, (i >> 8) & 255))
    f.flush()
    f.readline()
f.write(b"stats\n")
f.flush()
read = json.loads(f.readline())["reports_delivered"]
os.kill(int(sys.argv[2]), signal.SIGKILL)
print(read)
EOF
)
wait "$pid" 2>/dev/null || true
pid=""
python3 - "$store_folder" "$work/data/zev-datalogger/journal" "$read" <<'EOF' || fail "a kill -9 lost more than 0.2 s"
import glob, os, sqlite3, sys
store, journals, read = glob.glob(os.path.join(sys.argv[1], "*.sqlite"))[0], sys.argv[2], int(sys.argv[3])
names = sorted(os.listdir(journals))
with open(os.path.join(journals, names[-1]), "rb") as f:
    journal = sum(1 for r in f.read().split(b"\r") if r.endswith(b'"Taster REQ"'))
stored = sqlite3.connect(store).execute("SELECT count(*) FROM telegramme").fetchone()[0]
print("read %d, journal %d, store %d" % (read, journal, stored))
# 0.2 s at 1000 a second; the store follows the journal's file in the same batch.
assert read - journal <= 200 and read - stored <= 200, "lost more than 200"
assert stored <= journal, "the store has rows the journal lacks"
EOF

echo "== a store full of garbage at start: moved aside, a new one begun, logging goes on"
store=$(ls "$store_folder"/ZEV_archiv_*.sqlite)
rm -f "$store"-wal
head -c 100000 /dev/urandom >"$store"
start_program
sim send 'RX;050;001;064;226;001;000;001'
wait_for '[ "$(stat reports_delivered)" -eq 1 ]'
end_program
# The program holds its store locked while it runs: read after the end.
[ "$(python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT count(*) FROM telegramme").fetchone()[0])' "$store")" = 1 ] ||
    fail "the new store lacks the telegram"
[ "$(grep -c "Speicher" "$work/stderr")" -eq 1 ] || fail "expected one line about the store: $(cat "$work/stderr")"
grep -q "^zev-datalogger: der Speicher $store ist nicht zu gebrauchen (.*); er liegt nun als $(basename "$store").beiseite_" "$work/stderr" ||
    fail "stderr: $(cat "$work/stderr")"
ls "$store".beiseite_* >/dev/null || fail "nothing was moved aside"

echo "== a site box beside the window: one writer"
start_program
sim send 'RX;050;001;064;226;001;000;001'
"$build/zev-datalogger" --ohne-fenster 2>"$work/ohne.stderr" &
ohne=$!
wait_for 'grep -q "schreibt schon ein anderes Programm" "$work/ohne.stderr"' ||
    fail "the site box did not say the store is taken: $(cat "$work/ohne.stderr")"
kill -0 "$ohne" || fail "the site box ended"
kill -TERM "$ohne"
wait "$ohne" 2>/dev/null || true
ohne=""
if grep -q "Speicher" "$work/stderr"; then fail "the window said something about its store: $(cat "$work/stderr")"; fi
end_program
echo "the walk survived a kill -9, the store read as SQLite, a kill at 1000/s lost at most 0.2 s, one writer per site"
