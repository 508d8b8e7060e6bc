#!/usr/bin/env python3
"""zev-datalogger --ohne-fenster with no display at all: the simulated
receiver's telegrams reach the journal and mosquitto_sub; SIGTERM (and
SIGINT) end it cleanly: exit status 0, the journal complete, "offline"
retained on the status topic. The status topic says online and offline
alone, the connection events go to …/ereignis; with --homeassistant the
receiver and the directory's participant are retained devices whose
discovery keeps Home Assistant's rules (ha_regeln.py) on the rows retained.

    ohne_fenster_test.py BUILD_DIR
"""
import csv
import glob
import json
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from helfer import Lauf, free_port, retained, receiver_open  # noqa: E402

build = os.path.abspath(sys.argv[1])
lauf = Lauf("zev_headless_")
work, fail, wait_for = lauf.work, lauf.fail, lauf.wait_for


with lauf:
    port = free_port()
    conf = os.path.join(work, "m.conf")
    with open(conf, "w") as f:
        f.write(f"listener {port} 127.0.0.1\nallow_anonymous true\nuser root\n")
    lauf.start(["mosquitto", "-c", conf], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(lambda: subprocess.run(["mosquitto_pub", "-p", str(port), "-t", "probe", "-n"],
                                    capture_output=True).returncode == 0, "the broker")
    sub_out = open(os.path.join(work, "sub.txt"), "w")
    lauf.start(["mosquitto_sub", "-p", str(port), "-q", "1", "-t", "zev/S/rx/telegramm"], stdout=sub_out,
               stderr=subprocess.DEVNULL)
    mit = open(os.path.join(work, "mit.txt"), "w")
    lauf.start(["mosquitto_sub", "-p", str(port), "-q", "1", "-t", "zev/S/rx/status", "-t", "zev/S/rx/ereignis",
                "-F", "%t\t%p"], stdout=mit, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    # One record the run never hears: the site box publishes its row too.
    with open(os.path.join(work, "konfig.vlk"), "wb") as f:
        f.write(b"Eintrag: Zimmer still\t200 000 000 000 001\r\n")
    for sig in (signal.SIGTERM, signal.SIGINT):
        sock = os.path.join(work, f"sim{sig}.sock")
        data = os.path.join(work, f"daten{sig}")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "ZEV_NO_JOURNAL")}
        env.update(HIDSIM_SOCKET=sock, HIDSIM_START="plugged", XDG_DATA_HOME=data,
                   LD_PRELOAD=os.path.join(build, "libhidsim.so"))
        prog = lauf.start([os.path.join(build, "zev-datalogger"), "--ohne-fenster", "--broker",
                           f"mqtt://127.0.0.1:{port}", "--standort", "S", "--empfaenger", "rx", "--homeassistant"],
                          cwd=work, env=env, stderr=open(os.path.join(work, "prog.err"), "w"))
        wait_for(lambda: receiver_open(build, sock), "the program to open the receiver")
        hidsim = [os.path.join(build, "hidsim"), "--socket", sock]
        for i in range(1, 51):
            subprocess.run([*hidsim, "send", f"RX;050;001;{i:03};000;000;000;001"], check=True, capture_output=True)
        wait_for(lambda: '"reports_delivered":50' in subprocess.run([*hidsim, "stats"], capture_output=True,
                                                                      text=True).stdout.replace(" ", ""),
                 "the reports to be read")
        prog.send_signal(sig)
        if prog.wait(timeout=30) != 0:
            fail(f"exit status {prog.returncode} after {sig.name}")
        journal = glob.glob(os.path.join(data, "zev-datalogger", "journal", "*.csv"))
        with open(journal[0], newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
        if [r[0] for r in rows[:1]] != ["verbunden"] or len(rows) != 51:
            fail(f"journal after {sig.name}: {len(rows)} rows, first {rows[:1]}")
        status = retained(port, "zev/S/rx/status")
        if status != "offline":
            fail(f"status after {sig.name}: {status!r}")
        rows = {a: json.loads(retained(port, f"zev/S/rx/teilnehmer/{a}") or "{}") for a in (7, 200)}
        if (rows[7].get("gehoert"), rows[7].get("telegramme"), rows[200].get("gehoert"),
                rows[200].get("name")) != (True, 1, False, "Zimmer still"):
            fail(f"participants' rows after {sig.name}: {rows}")
        print(f"{sig.name}: exit 0, 50 telegrams journalled, offline, the participants' rows retained")
    wait_for(lambda: len(open(os.path.join(work, "sub.txt")).read().splitlines()) >= 100, "100 telegrams")
    nrs = [json.loads(line)["nr"] for line in open(os.path.join(work, "sub.txt")).read().splitlines()]
    if nrs != list(range(1, 51)) * 2:
        fail(f"published: {nrs}")
    print("published: both runs, complete and in order")

    def gelesen():
        return [line.split("\t", 1) for line in open(os.path.join(work, "mit.txt")).read().splitlines()]
    wait_for(lambda: sum(t == "zev/S/rx/ereignis" for t, _ in gelesen()) >= 2, "an event of each run")
    for t, p in gelesen():
        if t == "zev/S/rx/status" and p not in ("online", "offline"):
            fail(f"status topic: {p!r}")
        if t == "zev/S/rx/ereignis" and json.loads(p).get("ereignis") != "verbunden":
            fail(f"event: {p!r}")
    print("status: online and offline alone; the events on zev/S/rx/ereignis")

    alles = subprocess.run(["mosquitto_sub", "-h", "127.0.0.1", "-p", str(port), "-t", "homeassistant/#",
                            "-t", "zev/S/rx/teilnehmer/#", "--retained-only", "-W", "2", "-F", "%t\t%p"],
                           capture_output=True, text=True).stdout
    configs = {t: p for t, p in (line.split("\t", 1) for line in alles.splitlines()) if t.startswith("homeassistant/")}
    if sorted(configs) != ["homeassistant/device/zev__S__rx/config", "homeassistant/device/zev__S__rx__200/config"]:
        fail(f"discovery retained: {sorted(configs)}")
    if json.loads(configs["homeassistant/device/zev__S__rx__200/config"])["device"]["name"] != "Zimmer still":
        fail(f"participant's device: {configs['homeassistant/device/zev__S__rx__200/config']}")
    with open(os.path.join(work, "retained.txt"), "w") as f:
        f.write(alles)
    regeln = subprocess.run(["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)), "ha_regeln.py"),
                             os.path.join(work, "retained.txt")], capture_output=True, text=True)
    if regeln.returncode != 0:
        fail(f"Home Assistant's rules: {regeln.stdout}")
    print("Home Assistant: the receiver and the directory's participant retained, by its rules")
