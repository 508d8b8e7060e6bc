#!/usr/bin/env bash
# The installer under wine: a silent install for the user, the Start-menu entry
# starting in the Documents folder, the installed program starting and ending
# cleanly, and a silent uninstall that leaves nothing of it behind.
set -euo pipefail
build=$1
src=$2
. "$src/tests/windows/common.sh"
setup=$(ls "$build"/zev-datalogger-*-win64-setup.exe)
users=$("$wine" winepath -u 'C:\users' 2>/dev/null)
profile=$users/${USER:-$(id -un)}
[ -d "$profile" ] || profile=$(find "$users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -1)
instdir="$profile/AppData/Local/Programs/ZEV DataLogger"
lnk="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/ZEV DataLogger.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZEV DataLogger'

"$wine" "$setup" /S
for f in zev-datalogger.exe hidapi.dll uninstall.exe; do
    [ -f "$instdir/$f" ] || { echo "not installed: $instdir/$f"; exit 1; }
done
[ -f "$lnk" ] || { echo "no Start-menu entry: $lnk"; exit 1; }
"$wine" reg query "$key" /v UninstallString >/dev/null || { echo "no uninstall entry"; exit 1; }
# The shortcut's working folder (UTF-16 inside the link) is the user's Documents.
python3 - "$lnk" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
if "Documents".encode("utf-16-le") not in data and b"Documents" not in data:
    sys.exit("the Start-menu entry does not start in Documents")
PY

# Started through its Start-menu entry: the real hidapi.dll finds no receiver
# and the program polls until it is closed.
"$wine" start /unix "$lnk" 2>/dev/null
wait_for 'close_window "ZEV - DataLogger 1.3.1" --probe' 120
close_window "ZEV - DataLogger 1.3.1"
wait_for '! close_window "ZEV - DataLogger 1.3.1" --probe' 30

"$wine" "$instdir/uninstall.exe" /S
# The uninstaller goes on from a copy of itself: wait for it to finish.
wait_for '[ ! -e "$instdir" ] && [ ! -e "$lnk" ]' 120
if "$wine" reg query "$key" >/dev/null 2>&1; then echo "uninstall entry left behind"; exit 1; fi
echo "installed silently, started from the Start menu, uninstalled silently"
