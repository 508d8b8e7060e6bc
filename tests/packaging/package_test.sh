#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine, checks where the files
# landed and that the installed program polls for the receiver, then removes it.
set -euo pipefail
build=$1
src=$2
title=$(sed -n 's/^#define ZEV_TITEL "\(.*\)"$/\1/p' "$build/generated/app/version.h")
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo -n"

work=$(mktemp -d)
cleanup() {
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq zev-datalogger >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/zev-datalogger_*.deb)
dpkg-deb -f "$deb" Depends | tee "$work/depends"
grep -q "libwxgtk3.2-1" "$work/depends"
grep -q "libhidapi-hidraw0" "$work/depends"
grep -q "libsecret-1-0" "$work/depends"
if dpkg-deb -c "$deb" | grep -E "hidsim|test_"; then echo "test tools must not ship"; exit 1; fi

$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
for f in /usr/bin/zev-datalogger /usr/lib/udev/rules.d/70-zev-datalogger.rules \
         /usr/share/applications/zev-datalogger.desktop \
         /usr/share/icons/hicolor/scalable/apps/zev-datalogger.svg; do
    [ -f "$f" ] || { echo "missing $f"; exit 1; }
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate /usr/share/applications/zev-datalogger.desktop
fi

# The installed program with the simulator preloaded: it polls while no receiver is there.
export HIDSIM_SOCKET="$work/sim.sock"
# The program's journal stays in the scratch folder.
export XDG_DATA_HOME="$work/data"
cd "$work"
LD_PRELOAD="$build/libhidsim.so" /usr/bin/zev-datalogger 2>"$work/stderr" &
pid=$!
stat() { "$build/hidsim" --socket "$HIDSIM_SOCKET" stats | python3 -c "import json,sys; print(json.load(sys.stdin)['$1'])"; }
for _ in $(seq 200); do
    [ -S "$HIDSIM_SOCKET" ] && [ "$(stat enumerations 2>/dev/null || echo 0)" -ge 3 ] && break
    sleep 0.1
done
[ "$(stat enumerations)" -ge 3 ] || { echo "installed program does not poll"; cat "$work/stderr"; exit 1; }
"$build/hidsim" --socket "$HIDSIM_SOCKET" plug >/dev/null
for _ in $(seq 200); do [ "$(stat opens)" -eq 1 ] && break; sleep 0.1; done
[ "$(stat opens)" -eq 1 ]
python3 "$src/tools/scripts/close_window.py" "$title"
wait "$pid"
pid=
echo "package installs, runs and removes cleanly"
