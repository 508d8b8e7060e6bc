#!/usr/bin/env bash
# One program of a kind per working folder, with the shipped program: a second
# start of the window brings the running window to the front (above its own
# overview) and ends, leaving one main window; a second site box in the same
# folder is refused with a message and status 2, and the site's lock goes with
# its process, also when it is killed. Needs xdotool.
set -euo pipefail
build=$1
src=$2
work=$(mktemp -d)
. "$(dirname "$0")/program_helpers.sh"
export XDG_DATA_HOME="$work/data"
others=()
trap 'if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; fi
      for p in "${others[@]}"; do kill -9 "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

# Where a window stands among the screen's top-level windows, from the bottom.
stack_index() {
    python3 - "$1" <<'PY'
import ctypes, ctypes.util, sys
x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
dpy = x11.XOpenDisplay(None)
root, parent = ctypes.c_ulong(), ctypes.c_ulong()
children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
x11.XQueryTree(dpy, x11.XDefaultRootWindow(dpy), ctypes.byref(root), ctypes.byref(parent),
               ctypes.byref(children), ctypes.byref(count))
print([children[i] for i in range(count.value)].index(int(sys.argv[1])))
PY
}
main_windows() { xdotool search --all --onlyvisible --name "^$title\$" 2>/dev/null | wc -l; }

cd "$work"
printf 'Eintrag: Zimmer M\xfcller\t064 226 001 000 001\r\n' >konfig.vlk
start_program
python3 "$src/tools/scripts/uebersicht.py" "$pid" oeffnen
main=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$title\$")
overview=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Teilnehmer.*bersicht$')
[ "$(stack_index "$main")" -lt "$(stack_index "$overview")" ] || fail "the overview opened below the main window"

# The second start: it has a receiver of its own to find, and must not take it.
HIDSIM_SOCKET="$work/sim2.sock" LD_PRELOAD="$build/libhidsim.so" "$build/zev-datalogger" 2>"$work/stderr2" &
second=$!
others+=("$second")
for _ in $(seq 300); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && fail "the second start is still running: $(main_windows) main windows"
status=0
wait "$second" || status=$?
[ "$status" -eq 0 ] || fail "the second start ended with status $status: $(cat "$work/stderr2")"
[ "$(main_windows)" -eq 1 ] || fail "$(main_windows) main windows after the second start"
wait_for '[ "$(stack_index "$main")" -gt "$(stack_index "$overview")" ]'
kill -0 "$pid" || fail "the first program ended"
echo "the second start raised the running window and ended with status 0"

# The site box: a second one in the same folder is refused; its lock dies with it.
site_box() { # socket name, stderr file; sets $box
    HIDSIM_SOCKET="$work/$1" LD_PRELOAD="$build/libhidsim.so" "$build/zev-datalogger" --ohne-fenster 2>"$work/$2" &
    box=$!
    others+=("$box")
}
site_box box1.sock box1.err
first_box=$box
wait_for '[ -S "$work/box1.sock" ] && "$build/hidsim" --socket "$work/box1.sock" stats >/dev/null 2>&1'
wait_for '[ "$("$build/hidsim" --socket "$work/box1.sock" stats | python3 -c "import json,sys; print(json.load(sys.stdin)[\"opens\"])")" -eq 1 ]'
site_box box2.sock box2.err
status=0
wait "$box" || status=$?
[ "$status" -eq 2 ] || fail "a second site box in the folder: status $status"
grep -q -- '--ohne-fenster läuft für diesen Ordner schon' "$work/box2.err" || fail "no message: $(cat "$work/box2.err")"
kill -0 "$first_box" || fail "the first site box ended"
# Another folder is another site.
mkdir "$work/anderer"
(cd "$work/anderer" && site_box box3.sock box3.err && echo "$box" >"$work/box3.pid")
wait_for '[ -S "$work/box3.sock" ]'
kill -0 "$(cat "$work/box3.pid")" || fail "a site box in another folder did not start"
kill -TERM "$(cat "$work/box3.pid")"
kill -9 "$first_box"
status=0
wait "$first_box" || status=$?
site_box box4.sock box4.err
wait_for '[ -S "$work/box4.sock" ]'
kill -0 "$box" || fail "after the first site box was killed, the next did not start: $(cat "$work/box4.err")"
kill -TERM "$box"
status=0
wait "$box" || status=$?
[ "$status" -eq 0 ] || fail "the site box ended with status $status"
echo "a second site box refused with status 2, another folder's started, the lock gone with a killed one"

end_program
