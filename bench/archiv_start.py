#!/usr/bin/env python3
"""How much later the shipped program shows its window with a complete
overview when its site's store holds a walk of COUNT telegrams since the last
reset, against an empty store. The overview is rebuilt before the window is
shown, so the window's appearing is the measure: from the start of the
process until xdotool finds it visible. A site of 500 participants (the
directory names them); the store is made by bench_archiv anlegen. Each store
is started ROUNDS times; the first start of each reads the file from the
disk, the later ones from the system's cache, as a restart finds it.

Usage (under a display, see bench/archiv.sh):
  archiv_start.py BUILD [--count 1000000] [--rounds 3]
"""
import argparse
import re
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import throughput  # noqa: E402


def kennung(ordner):
    """The site's key as the program derives it from its folder (FNV-1a, 64 bits)."""
    h = 0xcbf29ce484222325
    for c in os.fsencode(ordner):
        h = ((h ^ c) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


def site(work, build, count):
    ordner = os.path.realpath(os.path.join(work, "standort-%d" % count))
    os.makedirs(ordner)
    with open(os.path.join(ordner, "konfig.vlk"), "wb") as f:
        for i in range(500):
            a = 100000 + i
            f.write(b"Eintrag: Zimmer %d\t%03d %03d %03d %03d 127\r\n" % (
                100 + i, a & 255, (a >> 8) & 255, (a >> 16) & 255, a >> 24))
    daten = os.path.join(ordner, "daten")
    store = os.path.join(daten, "zev-datalogger", "archiv", "ZEV_archiv_%s.sqlite" % kennung(ordner))
    os.makedirs(os.path.dirname(store))
    subprocess.run([os.path.join(build, "bench_archiv"), "anlegen", str(count), store, ordner], check=True)
    return ordner, daten


def start(build, ordner, daten, titel):
    env = dict(os.environ, HIDSIM_SOCKET=os.path.join(ordner, "sim.sock"),
               LD_PRELOAD=os.path.join(build, "libhidsim.so"), XDG_DATA_HOME=daten)
    anfang = time.monotonic()
    proc = subprocess.Popen([os.path.join(build, "zev-datalogger")], cwd=ordner, env=env,
                            stdout=subprocess.DEVNULL, stderr=open(os.path.join(ordner, "stderr"), "w"))
    try:
        throughput.wait_for(lambda: throughput.find_window("^%s$" % re.escape(titel)), 120, "the main window")
        return time.monotonic() - anfang
    finally:
        proc.kill()
        proc.wait()
        with open(os.path.join(ordner, "stderr")) as f:
            said = f.read()
        # A store moved aside or not opened would start empty: no figure then.
        if "Speicher" in said:
            raise RuntimeError(said)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("build")
    p.add_argument("--count", type=int, default=1000000)
    p.add_argument("--rounds", type=int, default=3)
    args = p.parse_args()
    build = os.path.abspath(args.build)
    titel = throughput.titel(build)
    work = tempfile.mkdtemp(prefix="zevstart.")
    try:
        leer, voll = site(work, build, 0), site(work, build, args.count)
        for runde in range(args.rounds):
            t_leer = start(build, *leer, titel)
            t_voll = start(build, *voll, titel)
            print("start %d: empty store %.2f s, %d telegrams %.2f s: %.2f s more" % (
                runde + 1, t_leer, args.count, t_voll, t_voll - t_leer), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
