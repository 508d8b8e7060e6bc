# Helpers for the Windows tests under wine, sourced with the build and source folders set.
. "$src/tests/helpers.sh"
wine=$src/tools/windows/wine.sh
prefix_c=${WINEPREFIX:-$HOME/.wine}/drive_c

# A Linux path as the Windows programs see it: wine maps drive Z: to the root.
# Not through winepath, which is one more wine program to start (under load
# one start failed with "ShellExecuteEx failed" and left the path empty).
windows_path() {
    local z
    z=$(readlink "${WINEPREFIX:-$HOME/.wine}/dosdevices/z:") || fail "the wine prefix has no drive Z:"
    [ "$z" = / ] || fail "drive Z: of the wine prefix is $z, not /"
    printf 'Z:%s\n' "${1//\//\\}"
}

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

# Asks the window with this title to close, as its close box does.
close_window() { python3 "$src/tools/scripts/close_window.py" "$@"; }

# In the current folder: a CA made for the test ($1.crt, $1.key).
test_ca() { openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.crt" -days 2 -subj "/CN=$1" 2>/dev/null; }

# In the current folder: the CA zev-ca and the broker's certificate for
# 127.0.0.1 signed by it (server.crt, server.key); Debian's mosquitto started
# as $broker with a plain listener on port $1 and a TLS one on $2.
broker_start() {
    test_ca zev-ca
    openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=127.0.0.1 2>/dev/null
    printf 'subjectAltName=IP:127.0.0.1\n' >san.ext
    openssl x509 -req -in server.csr -CA zev-ca.crt -CAkey zev-ca.key -CAcreateserial -days 2 \
        -extfile san.ext -out server.crt 2>/dev/null
    # As root the broker would drop to the user mosquitto, which cannot read here.
    cat >broker.conf <<CONF
user $(id -un)
per_listener_settings false
allow_anonymous true
listener $1 127.0.0.1
listener $2 127.0.0.1
certfile $PWD/server.crt
keyfile $PWD/server.key
CONF
    mosquitto -c broker.conf >broker.log 2>&1 &
    broker=$!
    wait_for "(exec 3<>/dev/tcp/127.0.0.1/$1) && (exec 3<>/dev/tcp/127.0.0.1/$2)" 20
}
