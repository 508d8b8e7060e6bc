#!/usr/bin/env bash
# The file layer's tests and the GUI tests that save, under wine as an
# ordinary user with a wine prefix of its own: root ignores the read-only
# flag, an ordinary user (as on Windows) does not, so only here a read-only
# log or konfig.vlk shows that it is left as it was, with the message.
# Needs root to create the user; skipped (77) otherwise.
set -euo pipefail
build=$1
src=$2
. "$src/tests/helpers.sh"
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: creating a user for the test needs root"
    exit 77
fi
# A name of this run's own: another run on the same machine has its own user.
benutzer=zev-wine-$$
home=/home/$benutzer
work=$(mktemp -d)
cleanup() {
    runuser -u "$benutzer" -- env WINEPREFIX="$home/wine" /usr/lib/wine/wineserver -k 2>/dev/null || true
    # userdel refuses while the user's wine processes are still ending.
    for _ in $(seq 100); do pgrep -u "$benutzer" >/dev/null || break; sleep 0.1; done
    userdel -r "$benutzer" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
id "$benutzer" >/dev/null 2>&1 && userdel -r "$benutzer" 2>/dev/null || true
useradd --create-home --home-dir "$home" --shell /bin/sh "$benutzer"

# Everything the user runs, copied where the user may read it: the clone
# (and so the build folder and tools/windows/wine.sh) may lie below a folder
# only root may enter, as root's home or a mktemp -d folder.
chmod 755 "$work"
cp "$build/test_datei.exe" "$build/test_gui.exe" "$src/tools/windows/wine.sh" "$work/"
cp "$build"/*.dll "$work/" 2>/dev/null || true
chmod -R a+rX "$work"
if ! runuser -u "$benutzer" -- test -x "$work/wine.sh"; then
    echo "skipped: the ordinary user $benutzer cannot reach the temporary folder $work (TMPDIR=${TMPDIR:-/tmp})"
    exit 77
fi
# The display, for the user too.
xauth extract - "$DISPLAY" | runuser -u "$benutzer" -- xauth -f "$home/.Xauthority" merge - 2>/dev/null || true

als_benutzer() {
    runuser -u "$benutzer" -- env -i PATH=/usr/bin:/bin HOME="$home" USER="$benutzer" \
        DISPLAY="$DISPLAY" XAUTHORITY="$home/.Xauthority" LANG=C.UTF-8 LC_ALL=C.UTF-8 \
        WINEPREFIX="$home/wine" ZEV_ALS_BENUTZER=1 "$@"
}
# The user's working folder too: the one the test was started in may be out of reach.
cd "$work"
echo "wine: a fresh prefix for $benutzer"
als_benutzer "$work/wine.sh" wineboot -i >/dev/null 2>&1
als_benutzer "$work/wine.sh" "$work/test_datei.exe"
als_benutzer "$work/wine.sh" "$work/test_gui.exe" \
    --gtest_filter='*LogFileTest.*:*DirectoryCommandsTest.*:*ClosingTest.*'
echo "file layer and saving as the ordinary user $benutzer: read-only files refused and left as they were"
