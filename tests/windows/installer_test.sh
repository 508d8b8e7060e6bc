#!/usr/bin/env bash
# The installer under wine: a silent install for the user with its size in the
# uninstall entry, the Start-menu entry starting in the Documents folder, the
# installed program starting and ending cleanly, a silent uninstall while it
# runs that asks it to close and returns only when it and its files are gone; then an install through its pages,
# whose last page starts the program in the Documents folder.
set -euo pipefail
build=$1
src=$2
. "$src/tests/windows/common.sh"
work=$(mktemp -d)
setup_pid=""
trap 'if [ -n "$setup_pid" ]; then kill "$setup_pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
setup=$(ls "$build"/zev-datalogger-*-win64-setup.exe)
users=$prefix_c/users
profile=$users/${USER:-$(id -un)}
[ -d "$profile" ] || profile=$(find "$users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -1)
instdir="$profile/AppData/Local/Programs/ZEV DataLogger"
lnk="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/ZEV DataLogger.lnk"
documents="$profile/Documents"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZEV DataLogger'
title=$(sed -n 's/^#define ZEV_TITEL "\(.*\)"$/\1/p' "$build/generated/app/version.h")
journals="$profile/AppData/Local/ZEV DataLogger/journal"
# What a failure shows besides its line: the windows shown, the installation,
# the user's Documents and the program's journals.
zev_diagnose() {
    echo "-- windows shown:"
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do echo "   $(xdotool getwindowname "$w")"; done
    echo "-- $instdir:"; ls -la "$instdir" 2>&1 | sed 's/^/   /'
    echo "-- $documents:"; ls -la "$documents" 2>&1 | sed 's/^/   /'
    echo "-- $journals:"
    for j in "$journals"/*.csv; do [ -e "$j" ] && { echo "   $j:"; sed 's/^/     /' "$j"; echo; }; done
    if [ -n "${port:-}" ]; then echo "-- the simulator: $(sim stats 2>&1)"; fi
}
journal_names() { ls "$journals" 2>/dev/null | grep '\.csv$' || true; }
# Under load wine starts a program in well over a minute.
start_bound=300

echo "== silent install"
"$wine" "$setup" /S
for f in zev-datalogger.exe hidapi.dll uninstall.exe locale/de/LC_MESSAGES/wxstd-3.2.mo; do
    [ -f "$instdir/$f" ] || { echo "not installed: $instdir/$f"; exit 1; }
done
[ -f "$lnk" ] || { echo "no Start-menu entry: $lnk"; exit 1; }
"$wine" reg query "$key" /v UninstallString >/dev/null || { echo "no uninstall entry"; exit 1; }
# The Apps list shows EstimatedSize (KiB): the installed files' size.
size=$("$wine" reg query "$key" /v EstimatedSize | sed -n 's/.*REG_DWORD *0x\([0-9a-fA-F]*\).*/\1/p')
[ -n "$size" ] || { echo "no EstimatedSize in the uninstall entry"; exit 1; }
bytes=$(find "$instdir" -type f -exec cat {} + | wc -c)
if [ $(( 16#$size )) -ne $(( bytes / 1024 )) ]; then
    echo "EstimatedSize $(( 16#$size )) KiB, installed $(( bytes / 1024 )) KiB"
    exit 1
fi
# The shortcut's working folder (UTF-16 inside the link) is the user's Documents.
python3 - "$lnk" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
if "Documents".encode("utf-16-le") not in data and b"Documents" not in data:
    sys.exit("the Start-menu entry does not start in Documents")
PY

echo "== started from the Start menu"
# The real hidapi.dll finds no receiver; the program polls until it is closed.
"$wine" start /unix "$lnk" 2>/dev/null
wait_for 'close_window "$title" --probe' $start_bound || fail "the Start-menu entry showed no window"
close_window "$title"
wait_for '! close_window "$title" --probe' 120 || fail "the program did not end on the close request"

echo "== silent uninstall while the program runs"
"$wine" start /unix "$lnk" 2>/dev/null
wait_for 'close_window "$title" --probe' $start_bound || fail "the Start-menu entry showed no window"
"$wine" "$instdir/uninstall.exe" /S
# Returned: the program was asked to close and has ended; its files, its
# entries and the uninstall entry are gone already.
if close_window "$title" --probe 2>/dev/null; then echo "the program still runs after the uninstall"; exit 1; fi
for f in "$instdir/zev-datalogger.exe" "$instdir/hidapi.dll" "$instdir/locale" "$lnk"; do
    [ ! -e "$f" ] || { echo "still there when the uninstaller returned: $f"; exit 1; }
done
if "$wine" reg query "$key" >/dev/null 2>&1; then echo "uninstall entry left behind"; exit 1; fi
# On Windows the running uninstaller moves itself out of the folder; wine
# refuses that, and a copy of it deletes it a moment after its end.
wait_for '[ ! -e "$instdir" ]' 120 || fail "the uninstaller's copy did not remove $instdir"

echo "== install through the pages, started from the last one"
# The site's konfig.vlk in Documents, and the simulator (over TCP) in place of
# the receiver: the row of a telegram then names the sender only when the
# program started in Documents. The program inherits the installer's variables.
printf 'Eintrag: Dokumente\t064 226 001 000 001\r\n' >"$documents/konfig.vlk"
port=$(free_port)
HIDSIM_SOCKET=127.0.0.1:$port HIDSIM_START=plugged "$wine" "$setup" >/dev/null 2>&1 &
setup_pid=$!
installer=""
wait_for 'installer=$(xdotool search --onlyvisible --name "^Installation von ZEV DataLogger") && [ -n "$installer" ]' \
    $start_bound || fail "the installer showed no window"
installer=${installer%%$'\n'*}
# Return takes the default button: "Installieren" on the folder page.
press_return() { xdotool windowfocus --sync "$installer" key Return; }
press_return
# The uninstall entry is written after the files (see the installer's section).
wait_for '"$wine" reg query "$key" >/dev/null 2>&1' $start_bound || fail "the install through the pages did not finish"
# The simulator takes the real library's place before the program starts.
cp "$build/hidapi.dll" "$instdir/hidapi.dll"
journals_before=$(journal_names)
# "Fertig stellen" with "jetzt starten" left as it is offered: Return again
# each second (a key that comes while the last files are written is lost)
# until the installer is gone, or the program shows.
end=$((SECONDS + start_bound))
while ! close_window "$title" --probe 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do
    xdotool search --onlyvisible --name "^Installation von ZEV DataLogger" >/dev/null || break
    press_return 2>/dev/null || true
    sleep 1
done
wait_for 'close_window "$title" --probe' $start_bound || fail "the last page did not start the program"
wait_for '[ "$(stat opens)" -eq 1 ]' 120 || fail "the program started from the last page did not open the simulator"
sim send 'RX;050;001;064;226;001;000;001' >/dev/null
wait_for '[ "$(stat reports_delivered)" -eq 1 ]' 120 || fail "the program did not read the telegram"
close_window "$title"
wait_for '! close_window "$title" --probe' 120 || fail "the program did not end on the close request"
wait "$setup_pid" || true
setup_pid=""
# The journal this start began holds the row as the window showed it: named
# from Documents' konfig.vlk.
journal=$(comm -13 <(echo "$journals_before") <(journal_names))
[ "$(echo "$journal" | grep -c .)" -eq 1 ] || fail "not one new journal but: $journal"
grep -q '"Dokumente"' "$journals/$journal" || fail "the program did not read konfig.vlk from Documents"
rm "$documents/konfig.vlk"
"$wine" "$instdir/uninstall.exe" /S
wait_for '[ ! -e "$instdir" ]' 120 || fail "the uninstaller's copy did not remove $instdir"
echo "installed silently with its size, started from the Start menu, uninstalled silently while it ran;" \
     "installed through its pages, started from the last one in Documents"
