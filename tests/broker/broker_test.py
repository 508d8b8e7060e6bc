#!/usr/bin/env python3
"""The shipped program publishing to Debian's mosquitto broker, read by
mosquitto_sub: a stream arrives complete and in order by sequence number; a
broker stopped for OUTAGE seconds in the middle of the stream loses nothing
(in order after de-duplication); a program killed with SIGKILL during an
outage sends the rest of its run after its restart; SIGTERM leaves "offline";
the participant's overview row stays retained.

    broker_test.py BUILD_DIR [COUNT RATE OUTAGE]    (needs a display)

Defaults: 3000 telegrams at 500 a second, a 20 s outage. The receiver is the
simulator (libhidsim.so preloaded); telegram i carries address i. What the
subscriber gets is compared with the run's journal, read with Python's csv
module: the k-th telegram row must arrive with sequence number k. A machine
too busy to read the simulator in time drops reports before the program; the
test says how many.
"""
import csv
import glob
import json
import os
import signal
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from helfer import Lauf, broker_starten, free_port, retained, receiver_open, stop  # noqa: E402

build = os.path.abspath(sys.argv[1])
COUNT = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
RATE = float(sys.argv[3]) if len(sys.argv) > 3 else 500
OUTAGE = float(sys.argv[4]) if len(sys.argv) > 4 else 20
lauf = Lauf("zev_broker_")
work, fail, wait_for = lauf.work, lauf.fail, lauf.wait_for


port = free_port()
conf = os.path.join(work, "mosquitto.conf")
with open(conf, "w") as f:
    # Persistence keeps the subscriber's session and its queued messages across a restart.
    f.write(f"listener {port} 127.0.0.1\nallow_anonymous true\nuser root\n"
            f"persistence true\npersistence_location {work}/\nmax_queued_messages 0\n")


def broker_start():
    return broker_starten(lauf, conf, port, os.path.join(work, "broker.log"))


sim_socket = os.path.join(work, "sim.sock")
env = dict(os.environ, HIDSIM_SOCKET=sim_socket, HIDSIM_START="plugged", XDG_DATA_HOME=os.path.join(work, "data"),
           ZEV_BROKER_PASSWORD="")
env.pop("ZEV_NO_JOURNAL", None)


def program_start(n):
    if os.path.exists(sim_socket):
        os.unlink(sim_socket)
    penv = dict(env, LD_PRELOAD=os.path.join(build, "libhidsim.so"))
    p = lauf.start([os.path.join(build, "zev-datalogger"), "--broker", f"mqtt://127.0.0.1:{port}",
                    "--standort", "Haus 1", "--empfaenger", "rx"], cwd=work, env=penv,
                   stderr=open(os.path.join(work, f"prog{n}.err"), "w"))
    wait_for(lambda: receiver_open(build, sim_socket), "the program to open the receiver")
    return p


def sim_conn():
    s = socket.socket(socket.AF_UNIX)
    s.connect(sim_socket)
    return s, s.makefile("rb")


def sim(cmds):
    s, r = sim_conn()
    answers = []
    for c in cmds:
        s.sendall(c.encode() + b"\n")
        answers.append(r.readline().decode().strip())
    s.close()
    return answers


def send(first, last):
    """Telegrams first..last, RATE a second, over one connection."""
    s, r = sim_conn()
    t0 = time.monotonic()
    for i in range(first, last + 1):
        due = t0 + (i - first) / RATE
        delay = due - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        a = [i & 255, (i >> 8) & 255, (i >> 16) & 255, 0]
        s.sendall(f"send RX;050;001;{a[0]:03};{a[1]:03};{a[2]:03};{a[3]:03};001\n".encode())
        r.readline()
    s.close()


def taken(sent):
    """Whether the simulator has handed over or dropped all `sent` reports."""
    st = json.loads(sim(["stats"])[0])
    return int(st["reports_delivered"]) + int(st["reports_dropped"]) >= sent


def journal_addresses(run):
    """Addresses of the telegram rows of the run's journal (0 the first run), in order."""
    name = sorted(glob.glob(os.path.join(work, "data", "zev-datalogger", "journal", "ZEV_journal_*.csv")))[run]
    with open(name, newline="", encoding="utf-8") as f:
        # "  1234561": the address right-aligned in 8 places, the status (1) behind it.
        return [int(row[2][:-1]) for row in csv.reader(f) if len(row) == 4 and row[3] == "Taster REQ"]


def journal_complete():
    """Whether the first run's journal holds a row for every report the simulator handed over."""
    return len(journal_addresses(0)) >= int(json.loads(sim(["stats"])[0])["reports_delivered"])


def received():
    """(lauf, nr, adresse) of every telegram the subscriber got, in arrival order."""
    out = []
    with open(os.path.join(work, "sub.txt"), "rb") as f:
        for line in f.read().decode("utf-8").splitlines():
            if not line.strip():
                continue
            m = json.loads(line)
            out.append((m["lauf"], m["nr"], m["adresse"], m))
    return out


def unique_in_order(rows):
    seen, order = set(), []
    for lauf, nr, adr, m in rows:
        if (lauf, nr) not in seen:
            seen.add((lauf, nr))
            order.append((lauf, nr, adr, m))
    return order


with lauf:
    # The directory names address 1 with an umlaut (Windows-1252 in the file).
    with open(os.path.join(work, "konfig.vlk"), "wb") as f:
        f.write(b"Eintrag: Zimmer M\xfcller\t001 000 000 000 001\r\n")
    broker = broker_start()
    lauf.start(["mosquitto_sub", "-h", "127.0.0.1", "-p", str(port), "-q", "1", "-c", "-i", "zev-test-sub",
                            "-t", "zev/Haus 1/rx/telegramm", "-F", "%p"],
               stdout=open(os.path.join(work, "sub.txt"), "wb"), stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    prog = program_start(1)
    wait_for(lambda: json.loads(sim(["stats"])[0])["opens"] >= 1, "the program to open the receiver")

    # 1. A stream, the broker stopped in its middle for OUTAGE seconds.
    half = COUNT // 2
    send(1, half)
    stop(broker)
    t_stop = time.monotonic()
    send(half + 1, COUNT)
    wait_for(lambda: taken(COUNT), "the program to read every report")
    time.sleep(max(0.0, OUTAGE - (time.monotonic() - t_stop)))
    broker = broker_start()
    wait_for(journal_complete, "the journal to hold every telegram read")
    logged = journal_addresses(0)
    wait_for(lambda: len(unique_in_order(received())) >= len(logged), f"{len(logged)} telegrams at the subscriber",
             120)
    rows = received()
    order = unique_in_order(rows)
    laeufe = {lauf for lauf, _, _, _ in order}
    if len(laeufe) != 1:
        fail(f"one run expected, got {laeufe}")
    if [nr for _, nr, _, _ in order] != list(range(1, len(logged) + 1)):
        fail("not complete and in order after de-duplication")
    if [adr for _, _, adr, _ in order] != logged:
        fail("the telegrams differ from the journal's")
    first = order[0][3]
    if logged[0] == 1 and (first["name"] != "Zimmer Müller" or first["rufart_text"] != "Taster REQ"
                           or first["signal"] != 50):
        fail(f"first message: {first}")
    print(f"stream: {COUNT} sent, {len(logged)} logged and published, {len(rows) - len(order)} duplicates, "
          f"broker stopped {OUTAGE:.0f} s")

    # 2. SIGKILL during an outage: the rest goes out after the restart.
    stop(broker)
    send(COUNT + 1, COUNT + 200)
    wait_for(lambda: taken(COUNT + 200), "the program to read the last reports")
    wait_for(journal_complete, "the journal to hold the last telegrams")
    stop(prog, signal.SIGKILL)
    logged = journal_addresses(0)
    broker = broker_start()
    prog = program_start(2)
    wait_for(lambda: len(unique_in_order(received())) >= len(logged), "the killed run's rest", 60)
    order = unique_in_order(received())
    erster = [(nr, adr) for lauf, nr, adr, _ in order if lauf == order[0][0]]
    if erster != list(enumerate(logged, 1)):
        fail("the killed run's telegrams are not complete and in order")
    print(f"killed during an outage: the rest of its {len(logged)} telegrams sent after the restart")

    # 3. SIGTERM: "offline" stays on the status topic, and the rows changed last are retained.
    sim(["send RX;050;001;001;000;000;000;001"])
    wait_for(lambda: taken(1), "the telegram")
    time.sleep(0.5)
    stop(prog)
    status = retained(port, "zev/Haus 1/rx/status")
    if status != "offline":
        fail(f"status after the end: {status!r}")
    print("ended: status offline")
    # The overview's row of address 1, retained.
    row = json.loads(retained(port, "zev/Haus 1/rx/teilnehmer/1") or "{}")
    if (row.get("name") != "Zimmer Müller" or row.get("telegramme", 0) < 1 or row.get("zustand") != ["ok"]
            or row.get("empfaenger") != "rx"):
        fail(f"retained participant row: {row}")
    print(f"retained row of address 1: {row['telegramme']} telegrams")
