#!/usr/bin/env python3
"""Unencrypted only to this machine: names that begin like a loopback address,
or resolve to another machine besides this one, get no connection (and no user
name or password); a name that resolves to loopback alone does. The names come
from a hosts file of the test's own, bound over /etc/hosts in a mount
namespace of the program's alone (the machine's file stays as it is); the
broker listens on every address, so a connection to the other one would be
seen in its log. Needs root for the namespace (skipped otherwise).

    loopback_test.py BUILD_DIR
"""
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from helfer import Lauf, free_port, retained  # noqa: E402

build = os.path.abspath(sys.argv[1])
SKIP = 77


def andere_adresse():
    """An IPv4 address of this machine that is not a loopback address."""
    for a in subprocess.run(["hostname", "-I"], capture_output=True, text=True).stdout.split():
        if "." in a and not a.startswith("127."):
            return a
    return None


if os.geteuid() != 0 or subprocess.run(["unshare", "-m", "true"], capture_output=True).returncode != 0:
    print("skipped: no mount namespace here")
    sys.exit(SKIP)
andere = andere_adresse()
if not andere:
    print("skipped: no address besides loopback")
    sys.exit(SKIP)

lauf = Lauf("zev_loopback_")
work, fail, wait_for = lauf.work, lauf.fail, lauf.wait_for

with lauf:
    port = free_port()
    log = os.path.join(work, "broker.log")
    conf = os.path.join(work, "m.conf")
    with open(conf, "w") as f:
        f.write(f"listener {port}\nallow_anonymous true\nuser root\nlog_dest file {log}\nlog_type all\n")
    lauf.start(["mosquitto", "-c", conf], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(lambda: subprocess.run(["mosquitto_pub", "-h", andere, "-p", str(port), "-t", "probe", "-n"],
                                    capture_output=True).returncode == 0, "the broker on " + andere)
    hosts = os.path.join(work, "hosts")
    with open(hosts, "w") as f:
        f.write(f"127.0.0.1 localhost\n{andere} 127.evil.example 127.0.0.1.evil.example\n"
                f"127.0.0.1 zev-beides.example\n{andere} zev-beides.example\n127.0.0.1 zev-lokal.example\n")

    def starten(host, name):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(XDG_DATA_HOME=os.path.join(work, "daten-" + name), ZEV_BROKER_PASSWORD="geheim")
        args = [os.path.join(build, "zev-datalogger"), "--ohne-fenster", "--broker", f"mqtt://{host}:{port}",
                "--standort", "S", "--empfaenger", name, "--broker-user", "zev"]
        err = os.path.join(work, name + ".err")
        # The hosts file is bound in the program's namespace only.
        return lauf.start(["unshare", "-m", "sh", "-c", 'mount --bind "$0" /etc/hosts && exec "$@"', hosts, *args],
                          cwd=work, env=env, stderr=open(err, "w")), err

    def verbindungen():
        return open(log, errors="replace").read().count("New connection from")

    faelle = [
        ("127.evil.example", False),
        ("127.0.0.1.evil.example", False),
        ("zev-beides.example", False),
        (andere, False),
        ("zev-lokal.example", True),
    ]
    for i, (host, gut) in enumerate(faelle):
        name = f"rx{i}"
        vorher = verbindungen()
        prog, err = starten(host, name)
        if not gut:
            if prog.wait(timeout=60) != 2:
                fail(f"{host}: exit status {prog.returncode}, expected 2")
            if "nur zu diesem Rechner" not in open(err).read():
                fail(f"{host}: no message on stderr")
            if verbindungen() != vorher:
                fail(f"{host}: the broker saw a connection")
            print(f"{host}: refused, exit 2, no connection")
            continue
        wait_for(lambda: retained(port, f"zev/S/{name}/status") == "online", f"{host} online")
        prog.send_signal(signal.SIGTERM)
        if prog.wait(timeout=30) != 0:
            fail(f"{host}: exit status {prog.returncode}")
        if "New connection from 127.0.0.1" not in open(log, errors="replace").read():
            fail(f"{host}: not connected through 127.0.0.1")
        print(f"{host}: connected to 127.0.0.1, online, exit 0")
    # The machine's own hosts file was not changed.
    if "127.evil.example" in open("/etc/hosts").read():
        fail("/etc/hosts changed")
