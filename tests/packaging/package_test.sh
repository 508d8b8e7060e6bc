#!/usr/bin/env bash
# Builds the Debian package and unpacks it into a scratch root (the machine's
# installed packages stay as they are): the files land where Debian expects
# them, lintian finds no error, the manual page names every option, and the
# packaged program polls for the receiver and opens it once plugged.
#
#   package_test.sh BUILD_DIR SOURCE_DIR      (needs a display)
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d)
. "$src/tests/helpers.sh"
title=$(sed -n 's/^#define ZEV_TITEL "\(.*\)"$/\1/p' "$build/generated/app/version.h")
pid=""
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/zev-datalogger_*.deb)
dpkg-deb -f "$deb" Depends | tee "$work/depends"
grep -q "libwxgtk3.2-1" "$work/depends" || fail "no dependency on wxWidgets"
grep -q "libhidapi-hidraw0" "$work/depends" || fail "no dependency on hidapi"
grep -q "libsecret-1-0" "$work/depends" || fail "no dependency on libsecret"
if dpkg-deb -c "$deb" | grep -E "hidsim|test_"; then fail "test tools must not ship"; fi

echo "== lintian"
# Errors fail the test; its warnings are shown for whoever reads the log.
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

root=$work/root
dpkg-deb -x "$deb" "$root"
doc=$root/usr/share/doc/zev-datalogger
for f in /usr/bin/zev-datalogger /usr/lib/udev/rules.d/70-zev-datalogger.rules \
         /usr/share/applications/zev-datalogger.desktop \
         /usr/share/icons/hicolor/scalable/apps/zev-datalogger.svg \
         /usr/share/doc/zev-datalogger/copyright /usr/share/doc/zev-datalogger/changelog.Debian.gz \
         /usr/share/doc/zev-datalogger/examples/konfig.vlk /usr/share/man/man1/zev-datalogger.1.gz; do
    [ -f "$root$f" ] || fail "missing $f"
done
cmp "$doc/examples/konfig.vlk" "$src/tools/demo/konfig.vlk" || fail "the sample directory is not the demo's"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/zev-datalogger.desktop"
fi

echo "== manual page"
# Every option the program reads, as man shows the page.
MANWIDTH=200 man -l "$root/usr/share/man/man1/zev-datalogger.1.gz" 2>"$work/man.err" | col -b >"$work/man.txt"
[ ! -s "$work/man.err" ] || fail "man: $(cat "$work/man.err")"
optionen=$(grep -ho '"--[a-z-]*"' "$src/broker/broker_einstellungen.cpp" "$src/app/befehlszeile.cpp" | tr -d '"' | sort -u)
[ -n "$optionen" ] || fail "no options found in the sources"
for o in $optionen; do
    grep -qe "$o" "$work/man.txt" || fail "the manual page does not name $o"
done

echo "== the packaged program"
# With the simulator preloaded: it polls while no receiver is there.
export HIDSIM_SOCKET="$work/sim.sock"
# The program's journal stays in the scratch folder.
export XDG_DATA_HOME="$work/data"
cd "$work"
LD_PRELOAD="$build/libhidsim.so" "$root/usr/bin/zev-datalogger" 2>"$work/stderr" &
pid=$!
stat() { "$build/hidsim" --socket "$HIDSIM_SOCKET" stats | python3 -c "import json,sys; print(json.load(sys.stdin)['$1'])"; }
wait_for '[ -S "$HIDSIM_SOCKET" ] && [ "$(stat enumerations 2>/dev/null || echo 0)" -ge 3 ]' 20 \
    || fail "the packaged program does not poll: $(cat "$work/stderr")"
"$build/hidsim" --socket "$HIDSIM_SOCKET" plug >/dev/null
wait_for '[ "$(stat opens)" -eq 1 ]' 20 || fail "the packaged program does not open the receiver"
close_when_shown "$title"
wait_for '! kill -0 "$pid" 2>/dev/null' 60 || fail "the packaged program did not end on the close request"
wait "$pid" || fail "the packaged program ended with status $?: $(cat "$work/stderr")"
pid=""
echo "package unpacks, passes lintian and runs"
