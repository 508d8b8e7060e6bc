#!/usr/bin/env bash
# The hardware-free demo as ./run.sh --demo starts it: the sample site and the
# scenario are sound, the player refuses a broken scenario before playing
# anything, and the demo plays every report into the real program without loss
# with the participant overview open beside it, and ends cleanly when the
# window is closed.
#
#   demo_test.sh BUILD_DIR SOURCE_DIR      (needs a display, e.g. under xvfb-run)
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
title=$(sed -n 's/^#define ZEV_TITEL "\(.*\)"$/\1/p' "$build/generated/app/version.h")
demo=$src/tools/demo
work=$(mktemp -d)
pid=""
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
# The program's journal stays in the scratch folder.
export XDG_DATA_HOME="$work/data"
. "$src/tests/helpers.sh"
zev_diagnose() { if [ -f "$work/demo.log" ]; then cat "$work/demo.log"; fi; }

echo "== sample directory and scenario"
# An editor that saves the directory as UTF-8 or with other line ends, or a
# typo in a telegram, would still give a demo, just a wrong one: catch it here.
python3 - "$demo/konfig.vlk" "$demo/scenario.txt" <<'EOF'
import re, sys
konfig, scenario = open(sys.argv[1], "rb").read(), open(sys.argv[2], encoding="utf-8").read()
errors = []

lines = konfig.split(b"\r\n")
if lines[-1] != b"":
    errors.append("konfig.vlk: the last line must end with CR LF")
entries = {}
for n, line in enumerate(lines[:-1], 1):
    m = re.fullmatch(rb"Eintrag: ([^\t\r\n]{1,29})\t(\d{3}) (\d{3}) (\d{3}) (\d{3}) (\d{3})", line)
    if not m:
        errors.append("konfig.vlk:%d: not 'Eintrag: NAME<TAB>AAA BBB CCC DDD MMM' with CR LF: %r" % (n, line))
        continue
    numbers = tuple(int(x) for x in m.groups()[1:])
    if max(numbers) > 255:
        errors.append("konfig.vlk:%d: a number above 255" % n)
    if numbers[4] & 0x7F == 0:
        errors.append("konfig.vlk:%d: mask %d never matches a telegram" % (n, numbers[4]))
    if numbers in entries.values():
        errors.append("konfig.vlk:%d: same numbers as an earlier line" % n)
    entries[m.group(1)] = numbers
names = list(entries)
if not any(re.search(rb"[\x80-\xff]", name) for name in names):
    errors.append("konfig.vlk: no name with an umlaut")
for name in names:
    try:
        name.decode("utf-8")
        if re.search(rb"[\x80-\xff]", name):
            errors.append("konfig.vlk: %r is UTF-8, names are Windows-1252" % name)
    except UnicodeDecodeError:
        name.decode("cp1252")
kinds = {"call button": rb"^Zimmer ", "repeater": rb"^Repeater ", "central unit": rb"^Zentrale$", "pager": rb"^Pager "}
for kind, pattern in kinds.items():
    if not any(re.search(pattern, name) for name in names):
        errors.append("konfig.vlk: no %s" % kind)

known = {n[:4] for n in entries.values()}
codes, statuses, senders, commands, pauses = set(), set(), set(), [], 0.0
for n, line in enumerate(scenario.splitlines(), 1):
    line = line.strip()
    if not line or line.startswith("#"):
        continue
    word = line.split()[0]
    commands.append(word)
    if word == "pause":
        pauses += float(line.split()[1])
    elif word == "send":
        m = re.fullmatch(r"send RX((?:;\d{3}){7})", line)
        fields = [int(x) for x in m.group(1)[1:].split(";")] if m else []
        if not fields or max(fields) > 255:
            errors.append("scenario.txt:%d: not RX; and seven numbers 000 to 255: %s" % (n, line))
            continue
        codes.add(fields[1])
        statuses.add(fields[6])
        senders.add(tuple(fields[2:6]) in known)
# Every call type, every period, both red flags, an unknown sender and a lost link.
missing_codes = {1, 4, 6, 65, 97, 160, 161, 176, 240, 244, 250} - codes
if missing_codes:
    errors.append("scenario.txt: no telegram with call type %s" % sorted(missing_codes))
for status, what in [(2, "10 Min"), (4, "20 Min"), (8, "30 Min"), (12, "40 Min"), (0, "POR")]:
    if status not in statuses:
        errors.append("scenario.txt: no telegram with status %d (%s)" % (status, what))
for bit, what in [(0x80, "low batt"), (0x10, "Pilotton Ausfall"), (0x40, "K")]:
    if not any(s & bit and s != 16 for s in statuses):
        errors.append("scenario.txt: no telegram with status bit %s (%s)" % (hex(bit), what))
if senders != {True, False}:
    errors.append("scenario.txt: needs senders from konfig.vlk and one that is not in it")
if commands[:1] != ["plug"] or "unplug" not in commands or commands.count("plug") < 2:
    errors.append("scenario.txt: must begin with plug, and unplug and plug again later")
if pauses >= 50:
    errors.append("scenario.txt: pauses add up to %.1f s; a newcomer should see it all within a minute" % pauses)
print("\n".join(errors) if errors else "sample directory and scenario are sound")
sys.exit(1 if errors else 0)
EOF

echo "== broken scenarios are refused before anything is played"
# No simulator listens at this path: a player that started playing would wait
# for it and fail with status 1, not refuse the file with status 2.
while IFS='|' read -r bad expected; do
    printf 'plug\n# the next line is wrong\n%s\npause 1\n' "$bad" >"$work/bad.txt"
    status=0
    "$demo/play.sh" "$work/bad.txt" "$work/nobody.sock" "$build/hidsim" >"$work/out" 2>&1 || status=$?
    [ "$status" -eq 2 ] || fail "'$bad': status $status, expected 2: $(cat "$work/out")"
    grep -q "bad.txt:3: $expected" "$work/out" || fail "'$bad' gave: $(cat "$work/out")"
done <<'EOF'
jump|unknown command: jump
plug in|unknown command: plug in
Send RX;050;001;064;226;001;000;001|unknown command
send|unknown command: send
pause|unknown command: pause
pause soon|pause needs a number of seconds
pause 1.2.3|pause needs a number of seconds
pause -1|pause needs a number of seconds
EOF

# Given to the demo, a broken scenario is refused before the program starts.
printf 'plug\n\nwait 3\n' >"$work/bad.txt"
status=0
# (A demo that opened its window anyway would wait for it to be closed.)
TMPDIR="$work" timeout 60 "$demo/demo.sh" "$build" "$work/bad.txt" >"$work/out" 2>&1 || status=$?
[ "$status" -eq 2 ] && grep -q "bad.txt:3: unknown command: wait 3" "$work/out" ||
    fail "demo.sh with a broken scenario: status $status: $(cat "$work/out")"
if compgen -G "$work/zev-demo.*" >/dev/null; then fail "demo.sh made a scratch folder for a broken scenario"; fi

echo "== the demo plays the scenario into the real program"
sends=$(grep -c '^send ' "$demo/scenario.txt")
# A quicker pace than on a desktop: the order of events is the same.
TMPDIR="$work" PLAY_PAUSE_SCALE=0.25 "$demo/demo.sh" "$build" >"$work/demo.log" 2>&1 &
pid=$!
wait_for 'grep -q "^demo: scenario played" "$work/demo.log" || ! kill -0 "$pid" 2>/dev/null'
grep -q "^demo: scenario played" "$work/demo.log" || fail "the demo did not play its scenario"
grep -q "^scenario played: $sends reports sent" "$work/demo.log" || fail "not all $sends reports were sent"
scratch=$(echo "$work"/zev-demo.*)
[ -f "$scratch/konfig.vlk" ] || fail "no konfig.vlk in the scratch folder"
socket=$scratch/sim.sock
sim() { "$build/hidsim" --socket "$socket" "$@"; }
stat() { sim stats | python3 -c "import json,sys; print(json.load(sys.stdin)['$1'])"; }
wait_for '[ "$(stat reports_delivered)" -ge "$sends" ]'
[ "$(stat reports_delivered)" -eq "$sends" ] || fail "delivered $(stat reports_delivered) reports, sent $sends"
[ "$(stat reports_dropped)" -eq 0 ] || fail "$(stat reports_dropped) reports dropped"
[ "$(stat misuse)" -eq 0 ] || fail "simulator misuse: $(sim stats)"
[ "$(stat opens)" -eq 2 ] || fail "the receiver was plugged in twice, but opened $(stat opens) times"
kill -0 "$pid" 2>/dev/null || fail "the program did not stay open after the scenario"
compgen -G "$scratch/data/zev-datalogger/journal/ZEV_journal_*.csv" >/dev/null || fail "no journal in the demo's folder"
[ ! -e "$XDG_DATA_HOME/zev-datalogger" ] || fail "the demo wrote into the user's journal folder"
[ -n "$(xdotool search --onlyvisible --name '^Teilnehmer.*bersicht$')" ] || fail "the participant overview is not open"

echo "== a scenario of one's own, against the running program"
# Saved on Windows (CR LF, indented): a report right after a plug waits for the
# program to open the receiver instead of failing.
printf 'unplug\r\n  plug\r\n  send RX;050;001;064;226;001;000;001\r\n' >"$work/own.txt"
"$demo/play.sh" "$work/own.txt" "$socket" "$build/hidsim" >"$work/out" 2>&1 || fail "own scenario: $(cat "$work/out")"
wait_for '[ "$(stat reports_delivered)" -eq $((sends + 1)) ]'
# A report while no receiver is plugged in fails at its line and stops the play.
printf 'unplug\nsend RX;050;001;064;226;001;000;001\nplug\n' >"$work/late.txt"
status=0
"$demo/play.sh" "$work/late.txt" "$socket" "$build/hidsim" >"$work/out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "send while unplugged: status $status: $(cat "$work/out")"
grep -q "late.txt:2: .*not plugged in" "$work/out" || fail "send while unplugged gave: $(cat "$work/out")"
[ "$(stat plugged)" = False ] || fail "the play went on after the failed line"

echo "== closing the window ends the demo and removes its scratch folder"
python3 "$src/tools/scripts/close_window.py" "$title"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "the demo ended with status $status"
[ ! -e "$scratch" ] || fail "the scratch folder $scratch is still there"
if grep -q "hidsim: misuse" "$work/demo.log"; then fail "simulator misuse"; fi

echo "== closing the window while the scenario still plays ends the demo at once"
TMPDIR="$work" "$demo/demo.sh" "$build" >"$work/demo.log" 2>&1 &
pid=$!
wait_for 'compgen -G "$work/zev-demo.*/sim.sock" >/dev/null'
scratch=$(echo "$work"/zev-demo.*)
socket=$scratch/sim.sock
wait_for '[ "$(stat reports_delivered 2>/dev/null)" -ge 1 ]'
python3 "$src/tools/scripts/close_window.py" "$title"
wait_for '! kill -0 "$pid" 2>/dev/null'
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "the demo ended with status $status"
[ ! -e "$scratch" ] || fail "the scratch folder $scratch is still there"
if grep -qs -- "$socket" /proc/[0-9]*/cmdline; then fail "the scenario still plays without a program"; fi
echo "demo played $sends reports into the program, which ended cleanly"
