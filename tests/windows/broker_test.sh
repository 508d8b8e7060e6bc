#!/usr/bin/env bash
# The shipped Windows program under wine publishing to Debian's mosquitto on
# the loopback, read by mosquitto_sub: the simulator's telegrams arrive as
# JSON, complete and in order; "online" while it runs, "offline" after it was
# closed and, through the last will, after it was killed without a window
# (--ohne-fenster); without a window, Ctrl+C in its console ends it cleanly.
# Over TLS with no CA file, the broker's certificate is
# checked against the Windows root store: trusted once the test's CA is in
# it, refused for a name the certificate does not carry.
set -euo pipefail
build=$1
src=$2
title=$(sed -n 's/^#define ZEV_TITEL "\(.*\)"$/\1/p' "$build/generated/app/version.h")
. "$src/tests/windows/common.sh"
work=$(mktemp -d)
trap 'kill ${pid:-} ${broker:-} ${sub:-} 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

plain=$(free_port)
tls=$(free_port)
broker_start "$plain" "$tls"
stdbuf -oL mosquitto_sub -d -h 127.0.0.1 -p "$plain" -q 1 -v -t 'zev/Haus 1/rx/#' >>sub.out 2>&1 &
sub=$!
wait_for 'grep -q SUBACK sub.out' 20

port=$(free_port)
export HIDSIM_SOCKET=127.0.0.1:$port HIDSIM_START=plugged
start() {
    (exec "$wine" "$build/zev-datalogger.exe" "$@" --standort "Haus 1" --empfaenger rx) 2>>program.err &
    pid=$!
    wait_for '[ "$(stat opens)" -ge 1 ]' 120
}
# As a crash or a power cut would end it.
kill_program() {
    kill -9 "$pid"
    wait "$pid" 2>/dev/null || true
}
# Telegrams $1..$2, address i each, 200 a second.
send() {
    python3 - "$port" "$1" "$2" <<'PY'
import socket, sys, time
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
r = s.makefile("rb")
for i in range(int(sys.argv[2]), int(sys.argv[3]) + 1):
    s.sendall(f"send RX;050;001;{i & 255:03};{i >> 8:03};000;000;001\n".encode())
    r.readline()
    time.sleep(0.005)
PY
}
# Telegram messages at the subscriber since sub.out was last emptied.
count() { grep -c '^zev/Haus 1/rx/telegramm ' sub.out || true; }
# Waits until every telegram the program read (a busy machine may drop some
# in the simulator before it) has arrived; they must be JSON numbered 1, 2,
# … with their addresses in the order sent. A run killed before it saved how
# far the broker had acknowledged sends that rest again after the restart,
# the oldest run first: only the newest run's telegrams are checked.
cat >arrived.py <<'PY'
import json, sys
thema = "zev/Haus 1/rx/telegramm "
m = [json.loads(z[len(thema):]) for z in open("sub.out", encoding="utf-8") if z.startswith(thema)]
m = [x for x in m if x["lauf"] == m[-1]["lauf"]] if m else m
adressen = [x["adresse"] for x in m]
if ([x["nr"] for x in m] != list(range(1, int(sys.argv[1]) + 1)) or adressen != sorted(set(adressen))
        or any(x["rufart_text"] != "Taster REQ" or x["signal"] != 50 for x in m)):
    sys.exit(f"not complete and in order: {m[:3]} … of {len(m)}")
PY
arrived() {
    local read
    read=$(stat reports_delivered)
    wait_for "python3 arrived.py $read >/dev/null" 120 || true
    python3 arrived.py "$read"
}
# The last "online" or "offline" (the connection rows go to the same topic as JSON).
status() { grep -E '^zev/Haus 1/rx/status (online|offline)$' sub.out | tail -1 | cut -d' ' -f3; }

# 1. The window: 300 telegrams, complete and in order; closing it says "offline".
start --broker "mqtt://127.0.0.1:$plain"
wait_for '[ "$(status)" = online ]' 60
send 1 300
arrived
close_window "$title"
wait_for '! kill -0 $pid' 60
wait_for '[ "$(status)" = offline ]' 20
echo "window: $(count) telegrams as JSON, complete and in order; online, then offline after closing"

# 2. No window: it publishes, and killed, the broker's last will says "offline".
: >sub.out
start --ohne-fenster --broker "mqtt://127.0.0.1:$plain"
wait_for '[ "$(status)" = online ]' 60
send 1 50
arrived
kill_program
wait_for '[ "$(status)" = offline ]' 60
echo "no window: 50 telegrams published; killed, offline through the last will"

# 3. No window, in a console: Ctrl+C typed there ends it cleanly. Wine turns
# the key into the console's Ctrl+C event only on a terminal, so the program
# runs on a pseudo-terminal; it must say "offline" itself and disconnect, not
# leave it to the last will.
cat >konsole.py <<'PY'
import os, select, sys, time
pid, m = os.forkpty()
if pid == 0:
    os.dup2(os.open("program.err", os.O_WRONLY | os.O_APPEND | os.O_CREAT), 2)
    os.execv(sys.argv[1], sys.argv[1:])
gesendet = False
while True:
    if not gesendet and os.path.exists("strg-c"):
        os.write(m, b"\x03")
        gesendet = True
    fertig, status = os.waitpid(pid, os.WNOHANG)
    if fertig:
        print(os.waitstatus_to_exitcode(status), flush=True)
        break
    try:
        # The console's output is read so that it never blocks the program.
        if select.select([m], [], [], 0.1)[0]:
            os.read(m, 4096)
    except OSError:
        pass
PY
: >sub.out
vorher=$(wc -l <broker.log)
python3 konsole.py "$wine" "$build/zev-datalogger.exe" --ohne-fenster --broker "mqtt://127.0.0.1:$plain" \
    --standort "Haus 1" --empfaenger rx >konsole.rc 2>&1 &
pid=$!
wait_for '[ "$(stat opens)" -ge 1 ]' 120
wait_for '[ "$(status)" = online ]' 60
send 1 40
arrived
touch strg-c
wait_for '! kill -0 $pid' 60
[ "$(cat konsole.rc)" = 0 ] || { echo "Ctrl+C: ended with $(cat konsole.rc)"; exit 1; }
[ "$(status)" = offline ] || { echo "Ctrl+C: no offline"; exit 1; }
tail -n +$((vorher + 1)) broker.log >broker.log.neu
grep -q 'Client zev-Haus 1-rx disconnected\.' broker.log.neu ||
    { echo "Ctrl+C: the broker saw no clean disconnection"; cat broker.log.neu; exit 1; }
echo "no window, Ctrl+C in its console: 40 telegrams published, ended with 0, offline, disconnected cleanly"

# 4. TLS without a CA file: the Windows root store decides. Without the test's
# CA in it, the broker is refused.
: >program.err
start --ohne-fenster --broker "mqtts://127.0.0.1:$tls"
wait_for 'grep -q "Zertifikat des Brokers nicht anerkannt" program.err' 60
kill_program
# The test's CA goes
# into the prefix's root store the way Windows keeps it (a certificate
# property, id 32, in the registry under the certificate's SHA-1).
python3 - <<'PY' >root.reg
import hashlib, ssl, struct
der = ssl.PEM_cert_to_DER_cert(open("zev-ca.crt").read())
blob = struct.pack("<III", 32, 1, len(der)) + der
print("Windows Registry Editor Version 5.00\n")
print(f"[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\"
      f"{hashlib.sha1(der).hexdigest().upper()}]")
print('"Blob"=hex:' + ",".join(f"{b:02x}" for b in blob))
PY
"$wine" regedit /S "Z:$work/root.reg"
: >program.err
start --ohne-fenster --broker "mqtts://localhost:$tls"
wait_for 'grep -q "Zertifikat des Brokers nicht anerkannt" program.err' 60
kill_program
: >sub.out
start --ohne-fenster --broker "mqtts://127.0.0.1:$tls"
wait_for '[ "$(status)" = online ]' 60
send 1 10
arrived
kill_program
echo "TLS: refused, then trusted with the test's CA in the Windows root store; a name the certificate lacks refused"
