#!/usr/bin/env python3
"""zev-datalogger --ohne-fenster tells what needs attention on stderr, one
German line each: a low battery once until it clears, a pilot-tone failure
of an unknown sender, and the receiver gone for 10 s.

    ohne_fenster_meldungen_test.py BUILD_DIR
"""
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "broker"))
from helfer import Lauf, receiver_open  # noqa: E402

build = os.path.abspath(sys.argv[1])
lauf = Lauf("zev_meldungen_")
work, fail, wait_for = lauf.work, lauf.fail, lauf.wait_for

with lauf:
    with open(os.path.join(work, "konfig.vlk"), "wb") as f:
        f.write(b"Eintrag: Zimmer M\xfcller\t064 226 001 000 001\r\n")
    sock = os.path.join(work, "sim.sock")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(HIDSIM_SOCKET=sock, HIDSIM_START="plugged", XDG_DATA_HOME=os.path.join(work, "daten"),
               LD_PRELOAD=os.path.join(build, "libhidsim.so"))
    err_pfad = os.path.join(work, "prog.err")
    prog = lauf.start([os.path.join(build, "zev-datalogger"), "--ohne-fenster", "--empfaenger", "Flur 2"], cwd=work, env=env,
                      stderr=open(err_pfad, "w"))
    wait_for(lambda: receiver_open(build, sock), "the program to open the receiver")
    hidsim = [os.path.join(build, "hidsim"), "--socket", sock]

    def senden(text):
        subprocess.run([*hidsim, "send", text], check=True, capture_output=True)

    def zeilen():
        # Text, not bytes: the lines must be UTF-8.
        with open(err_pfad, encoding="utf-8") as f:
            return [z for z in f.read().splitlines() if z.startswith("zev-datalogger: ")]

    low = "zev-datalogger: low batt: Zimmer M\u00fcller (123456)"
    pilot = "zev-datalogger: Pilotton Ausfall: unbekannt (9)"
    weg = "zev-datalogger: Empf\u00e4nger Flur 2 getrennt: seit 10 s keine Verbindung"
    senden("RX;070;001;064;226;001;000;129")
    wait_for(lambda: low in zeilen(), "the low battery's line")
    senden("RX;070;001;064;226;001;000;129")
    senden("RX;070;001;009;000;000;000;017")
    wait_for(lambda: pilot in zeilen(), "the pilot-tone failure's line")
    subprocess.run([*hidsim, "unplug"], check=True, capture_output=True)
    wait_for(lambda: weg in zeilen(), "the lost receiver's line", 40)
    prog.send_signal(signal.SIGTERM)
    if prog.wait(timeout=30) != 0:
        fail(f"exit status {prog.returncode}")
    gesagt = [z for z in zeilen() if z in (low, pilot, weg)]
    if gesagt != [low, pilot, weg]:
        fail(f"lines: {zeilen()}")
    print("\n".join(gesagt))
