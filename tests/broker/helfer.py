"""Shared by the broker tests: a scratch folder, the processes a test starts
(all killed at its end), waiting with a generous bound, a free loopback port."""
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time


class Lauf:
    def __init__(self, prefix):
        self.work = tempfile.mkdtemp(prefix=prefix)
        self.procs = []

    def fail(self, msg):
        """Ends the test with what the programs and the broker said."""
        print("FAIL:", msg)
        for name in sorted(os.listdir(self.work)):
            if name.endswith(".err") or name == "broker.log":
                text = open(os.path.join(self.work, name), errors="replace").read()[-3000:]
                print(f"--- {name}\n{text}")
        sys.exit(1)

    def wait_for(self, cond, what, seconds=60):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if cond():
                return
            time.sleep(0.1)
        self.fail("timed out waiting for " + what)

    def start(self, args, **kwargs):
        p = subprocess.Popen(args, **kwargs)
        self.procs.append(p)
        return p

    def __enter__(self):
        return self

    def __exit__(self, *_):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
                p.wait()
        shutil.rmtree(self.work, ignore_errors=True)


def simulator_answers(build, sock):
    """Whether the simulator preloaded into a program takes commands: its
    socket's file is there a moment before it listens."""
    return subprocess.run([os.path.join(build, "hidsim"), "--socket", sock, "stats"],
                          capture_output=True).returncode == 0


def receiver_open(build, sock):
    """Whether the program has opened the simulated receiver: a report sent
    before that reaches no one (the simulator passes it over, as a receiver
    nobody reads would)."""
    r = subprocess.run([os.path.join(build, "hidsim"), "--socket", sock, "stats"], capture_output=True, text=True)
    return r.returncode == 0 and int(json.loads(r.stdout).get("open_handles", 0)) > 0


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def retained(port, topic, *options):
    """The retained message of `topic`, read by mosquitto_sub; empty when none comes within 5 s."""
    return subprocess.run(["mosquitto_sub", "-h", "127.0.0.1", "-p", str(port), *options, "-t", topic,
                           "-C", "1", "-W", "5"], capture_output=True, text=True).stdout.strip()


def broker_starten(lauf, conf, port, log):
    """Debian's mosquitto with the configuration `conf`, its log appended to `log`; once it answers."""
    p = lauf.start(["mosquitto", "-c", conf], stdout=open(log, "a"), stderr=subprocess.STDOUT)
    lauf.wait_for(lambda: subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(port), "-t", "probe", "-n"],
                                         capture_output=True).returncode == 0, "the broker")
    return p


def stop(p, sig=signal.SIGTERM):
    if p.poll() is None:
        p.send_signal(sig)
        p.wait(timeout=30)
