#!/usr/bin/env python3
"""The shipped program against Debian's mosquitto over TLS with a password,
with a CA and certificates this test makes with the openssl command: the
right CA and password publish; a server certificate of another CA, and a
wrong password, are refused with a clear message on stderr, and no telegram
reaches mosquitto_sub. The password never appears in what the program writes.

    broker_tls_test.py BUILD_DIR      (needs a display)
"""
import json
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from helfer import Lauf, free_port, receiver_open  # noqa: E402

build = os.path.abspath(sys.argv[1])
lauf = Lauf("zev_tls_")
work, fail, wait_for = lauf.work, lauf.fail, lauf.wait_for
PASSWORT = "geheim-4711"


def run(*cmd):
    subprocess.run(cmd, cwd=work, check=True, capture_output=True)


def ca(name):
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", f"/CN={name}",
        "-keyout", f"{name}.key", "-out", f"{name}.pem")


def server_cert(ca_name, name):
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout", f"{name}.key",
        "-out", f"{name}.csr")
    with open(os.path.join(work, "san.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    run("openssl", "x509", "-req", "-in", f"{name}.csr", "-CA", f"{ca_name}.pem", "-CAkey", f"{ca_name}.key",
        "-CAcreateserial", "-days", "2", "-extfile", "san.ext", "-out", f"{name}.pem")


def stop(p, sig=signal.SIGTERM):
    if p.poll() is None:
        p.send_signal(sig)
        p.wait(timeout=30)


with lauf:
    ca("ca")
    ca("fremd")
    server_cert("ca", "server")
    run("mosquitto_passwd", "-b", "-c", "pw", "zev", PASSWORT)
    port = free_port()
    with open(os.path.join(work, "mosquitto.conf"), "w") as f:
        f.write(f"per_listener_settings false\nallow_anonymous false\npassword_file {work}/pw\nuser root\n"
                f"listener {port} 127.0.0.1\ncafile {work}/ca.pem\ncertfile {work}/server.pem\n"
                f"keyfile {work}/server.key\n")
    lauf.start(["mosquitto", "-c", os.path.join(work, "mosquitto.conf")],
               stdout=open(os.path.join(work, "broker.log"), "w"), stderr=subprocess.STDOUT)
    tls = ["-h", "127.0.0.1", "-p", str(port), "--cafile", os.path.join(work, "ca.pem"), "-u", "zev", "-P", PASSWORT]
    wait_for(lambda: subprocess.run(["mosquitto_pub", *tls, "-t", "probe", "-n"],
                                    capture_output=True).returncode == 0, "the broker")
    lauf.start(["mosquitto_sub", *tls, "-q", "1", "-t", "zev/+/+/telegramm", "-v"],
               stdout=open(os.path.join(work, "sub.txt"), "w"), stderr=subprocess.DEVNULL)
    time.sleep(0.5)

    def program(name, ca_file, passwort):
        sock = os.path.join(work, name + ".sock")
        env = dict(os.environ, HIDSIM_SOCKET=sock, HIDSIM_START="plugged", ZEV_BROKER_PASSWORD=passwort,
                   XDG_DATA_HOME=os.path.join(work, name), LD_PRELOAD=os.path.join(build, "libhidsim.so"))
        env.pop("ZEV_NO_JOURNAL", None)
        err = os.path.join(work, name + ".err")
        p = lauf.start([os.path.join(build, "zev-datalogger"), "--broker", f"mqtts://127.0.0.1:{port}",
                        "--broker-ca", os.path.join(work, ca_file), "--broker-user", "zev",
                        "--standort", "Haus", "--empfaenger", name], cwd=work, env=env, stderr=open(err, "w"))
        wait_for(lambda: receiver_open(build, sock), "the program to open the receiver")
        hidsim = [os.path.join(build, "hidsim"), "--socket", sock]
        wait_for(lambda: '"opens":1' in subprocess.run([*hidsim, "stats"], capture_output=True, text=True).stdout
                 .replace(" ", ""), "the program to open the receiver")
        subprocess.run([*hidsim, "send", "RX;050;001;001;000;000;000;001"], check=True, capture_output=True)
        return p, err

    cases = [
        # name, CA file, password, what stderr must say (None: it publishes)
        ("gut", "ca.pem", PASSWORT, None),
        ("fremdca", "fremd.pem", PASSWORT, "Zertifikat"),
        ("falschpw", "ca.pem", "xq-wrong-77", "Benutzername oder Passwort"),
    ]
    for name, ca_file, passwort, meldung in cases:
        p, err = program(name, ca_file, passwort)
        if meldung is None:
            wait_for(lambda: f"zev/Haus/{name}/telegramm" in open(os.path.join(work, "sub.txt")).read(),
                     "the telegram over TLS")
        else:
            wait_for(lambda: meldung in open(err).read(), f"{name}: a message saying {meldung!r}")
            # Long enough for a telegram that got through to arrive.
            time.sleep(2)
        stop(p)
        text = open(err).read()
        if PASSWORT in text or "xq-wrong-77" in text:
            fail(f"{name}: the password shows on stderr")
        print(f"{name}: " + (next(z for z in text.splitlines() if meldung in z) if meldung else "published"))
    got = [line.split(" ", 1) for line in open(os.path.join(work, "sub.txt")).read().splitlines()]
    if [t for t, _ in got] != ["zev/Haus/gut/telegramm"]:
        fail(f"telegrams that should not have left: {got}")
    json.loads(got[0][1])
