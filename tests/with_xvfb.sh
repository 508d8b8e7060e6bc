#!/usr/bin/env bash
# Runs a command on an X display and with a configuration folder of its own: a fresh Xvfb on a free display
# number, reachable only with a cookie in a private authority file. Tests that
# read pixels back or type into the focused window run in parallel this way,
# as no other test's window can cover theirs or take the focus.
#
#   with_xvfb.sh COMMAND [ARG...]      (exit status: the command's)
set -uo pipefail
dir=$(mktemp -d)
xvfb=""
cleanup() {
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The server takes every cookie of the file it starts with; the entry for the
# display it picks is added once its number is known.
cookie=$(mcookie)
: >"$dir/auth"
xauth -q -f "$dir/auth" add :0 . "$cookie"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -auth "$dir/auth" \
    3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb=$!
# Xvfb writes the number once it accepts clients; generous for a busy machine.
for _ in $(seq 600); do
    [ -s "$dir/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
if ! [ -s "$dir/display" ]; then
    echo "with_xvfb.sh: Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
fi
display=:$(tr -d '\n' <"$dir/display")
xauth -q -f "$dir/auth" add "$display" . "$cookie"
export DISPLAY=$display XAUTHORITY=$dir/auth
# Nor can another test's stored settings (window places, columns, the broker)
# reach it: a configuration folder of its own too.
export XDG_CONFIG_HOME=$dir/config
mkdir -m 700 "$XDG_CONFIG_HOME"
"$@"
