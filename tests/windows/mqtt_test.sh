#!/usr/bin/env bash
# The Windows libmosquitto under wine against Debian's mosquitto on loopback
# ports: one QoS 1 message over plain MQTT and one over TLS with a CA the test
# makes arrive at mosquitto_sub; with a certificate of another CA the
# connection is refused and nothing arrives.
set -euo pipefail
build=$1
src=$2
. "$src/tests/windows/common.sh"
work=$(mktemp -d)
trap 'kill ${broker:-} ${sub:-} 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

# The broker with a CA's certificate, and a second CA that signed nothing of the broker's.
plain=$(free_port)
tls=$(free_port)
broker_start "$plain" "$tls"
test_ca fremd-ca

# Line-buffered: its SUBACK must show before anything is published.
stdbuf -oL mosquitto_sub -d -h 127.0.0.1 -p "$plain" -q 1 -v -t 'zev/test/#' >sub.out 2>&1 &
sub=$!
wait_for 'grep -q SUBACK sub.out' 20

"$wine" "$build/mqtt_publish.exe" 127.0.0.1 "$plain" zev/test/plain '{"seq":1,"name":"Zimmer 101"}'
"$wine" "$build/mqtt_publish.exe" 127.0.0.1 "$tls" zev/test/tls '{"seq":2}' "Z:$work/zev-ca.crt"
status=0
"$wine" "$build/mqtt_publish.exe" 127.0.0.1 "$tls" zev/test/fremd '{"seq":3}' "Z:$work/fremd-ca.crt" \
    2>fremd.err || status=$?
cat fremd.err
[ "$status" -eq 1 ] || { echo "publishing with another CA's certificate: exit $status, expected 1"; exit 1; }
grep -q 'not published' fremd.err

wait_for 'grep -qFx "zev/test/tls {\"seq\":2}" sub.out' 20
grep -qFx 'zev/test/plain {"seq":1,"name":"Zimmer 101"}' sub.out
if grep -q fremd sub.out; then echo "a message over an unverified connection arrived"; exit 1; fi
echo "windows_mqtt: plain and TLS delivered, another CA refused"
