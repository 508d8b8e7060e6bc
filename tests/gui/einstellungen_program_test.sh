#!/usr/bin/env bash
# The shipped program with settings files it cannot use as they are (random
# bytes, a line the toolkit asserts on, a folder, a link to another user's
# file): each is set aside beside itself with one line on stderr and the window
# appears with the defaults; a file of the user's own that others may read is
# made the user's alone, and a link to one is followed.
#
#   einstellungen_program_test.sh BUILD_DIR SOURCE_DIR      (needs a display and xdotool)
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d)
. "$(dirname "$0")/program_helpers.sh"
export XDG_CONFIG_HOME="$work/conf"
conf="$XDG_CONFIG_HOME/zev-datalogger.conf"
# The display resets when its last client goes; one held open meanwhile lets
# the next start find it ready.
python3 -c 'import ctypes, time; ctypes.CDLL("libX11.so.6").XOpenDisplay(None); time.sleep(600)' \
    </dev/null >/dev/null 2>&1 &
halter=$!
trap 'kill "$halter" 2>/dev/null || true; if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

starten() {
    rm -f "$HIDSIM_SOCKET"
    (cd "$work" && LD_PRELOAD="$build/libhidsim.so${LD_PRELOAD:+:$LD_PRELOAD}" exec "$build/zev-datalogger") \
        2>"$work/stderr" &
    pid=$!
    wait_for 'xdotool search --name "^$title\$" >/dev/null 2>&1'
}

# case name, then how to make the file; "beiseite" or "bleibt".
fall() {
    local was=$1 erwartet=$2
    rm -rf "$XDG_CONFIG_HOME"
    mkdir -m 700 -p "$XDG_CONFIG_HOME"
    "$3"
    starten
    end_program
    local zeilen
    zeilen=$(grep -c "zev-datalogger: Einstellungen" "$work/stderr" || true)
    if [ "$erwartet" = beiseite ]; then
        [ "$zeilen" -eq 1 ] || fail "$was: $zeilen lines on stderr"
        [ -e "$conf.defekt" ] || [ -L "$conf.defekt" ] || fail "$was: not set aside"
        grep -q "beiseitegelegt als $conf.defekt" "$work/stderr" || fail "$was: the line does not say where"
    else
        [ "$zeilen" -eq 0 ] || fail "$was: $(cat "$work/stderr")"
        [ ! -e "$conf.defekt" ] || fail "$was: set aside"
    fi
    echo "$was: $erwartet, the window appeared"
}

zufall() { head -c 4096 /dev/urandom >"$conf"; printf '\xff\xfe\x00' >>"$conf"; }
gleich40() { printf '[Uebersicht]\n=40\n' >"$conf"; }
ordner() { mkdir "$conf"; }
fremd() {
    printf '[Broker]\nURL=mqtts://fremd\n' >"$work/fremd.conf"
    chown nobody "$work/fremd.conf"
    ln -s "$work/fremd.conf" "$conf"
}
lesbar() { printf '[Uebersicht]\nSchwelle=40\n' >"$conf"; chmod 644 "$conf"; }
eigen() { printf '[Uebersicht]\nSchwelle=40\n' >"$work/eigen.conf"; chmod 644 "$work/eigen.conf"; ln -s "$work/eigen.conf" "$conf"; }

fall "random bytes" beiseite zufall
fall "a line =40" beiseite gleich40
fall "a folder" beiseite ordner
if [ "$(id -u)" -eq 0 ]; then
    fall "a link to another user's file" beiseite fremd
    [ "$(command stat -c %U "$work/fremd.conf")" = nobody ] && grep -q fremd "$work/fremd.conf" ||
        fail "the other user's file was touched"
fi
fall "readable by all" bleibt lesbar
[ "$(command stat -c %a "$conf")" = 600 ] || fail "mode $(command stat -c %a "$conf") after the start"
fall "a link to a file of our own" bleibt eigen
[ -L "$conf" ] && [ "$(command stat -c %a "$work/eigen.conf")" = 600 ] || fail "the link or its file's mode"
