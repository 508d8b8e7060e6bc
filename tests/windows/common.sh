# Helpers for the Windows tests under wine, sourced with the build and source folders set.
wine=$src/tools/windows/wine.sh

# A free TCP port on the loopback for the simulator.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# One command to the simulator over TCP; prints its answer.
sim() {
    local answer
    exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
    printf '%s\n' "$*" >&3
    IFS= read -r answer <&3 || true
    exec 3<&-
    printf '%s\n' "$answer"
}
stat() { sim stats 2>/dev/null | python3 -c "import json,sys; print(json.load(sys.stdin)['$1'])"; }

# Condition as a shell expression, retried for up to $2 seconds (default 60: wine is slow to start).
wait_for() {
    local tries=$(( ${2:-60} * 10 ))
    for _ in $(seq "$tries"); do eval "$1" 2>/dev/null && return 0; sleep 0.1; done
    echo "timed out waiting for: $1"
    return 1
}

# Asks the window with this title to close, as its close box does.
close_window() { python3 "$src/tools/scripts/close_window.py" "$@"; }
