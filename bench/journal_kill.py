#!/usr/bin/env python3
"""What a kill -9 costs the journal and the site's store: the shipped program with the receiver
simulator preloaded, fed at a steady rate, killed with SIGKILL at a random
moment; then the rows it had read but its journal (and its store) lacks.

Usage (under a display, see bench/throughput.sh --kill):
  journal_kill.py BUILD [--rounds 8] [--rate 1000] [--hog N]

Per round: the simulator's count of reports the program read is taken, the
program is killed at once, and the call rows in its journal are counted. At
the given rate a row is 1000/rate ms, so "lost" is printed in ms as well.
--hog N keeps N busy processes (at normal priority, as the program's) running
meanwhile, to see what an overloaded machine costs. The load averages are printed with
each round: the figure depends on them.
"""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from throughput import Program  # noqa: E402


def journal_rows(work):
    folder = os.path.join(work, "daten", "zev-datalogger", "journal")
    names = os.listdir(folder) if os.path.isdir(folder) else []
    if not names:
        return 0
    with open(os.path.join(folder, max(names)), "rb") as f:
        return sum(1 for r in f.read().split(b"\r") if r.endswith(b'"Taster REQ"'))


def store_rows(work):
    """The telegrams in the site's store, read after the kill (it is locked while the program runs)."""
    import glob
    import sqlite3
    files = glob.glob(os.path.join(work, "daten", "zev-datalogger", "archiv", "ZEV_archiv_*.sqlite"))
    if not files:
        return 0
    return sqlite3.connect(files[0]).execute("SELECT count(*) FROM telegramme").fetchone()[0]


def round_(build, rate):
    work = tempfile.mkdtemp(prefix="zevkill.")
    try:
        prog = Program(build, work)
        time.sleep(1)
        sender = subprocess.Popen([os.path.join(build, "bench_sender"), prog.sock, str(rate), str(rate * 60)],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(random.uniform(3, 6))
        read = prog.stats()["reports_delivered"]
        os.kill(prog.proc.pid, signal.SIGKILL)
        prog.proc.wait()
        sender.wait()
        with open("/proc/loadavg") as f:
            load = " ".join(f.read().split()[:3])
        lost = read - journal_rows(work)
        return lost, read - store_rows(work), load
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("build")
    p.add_argument("--rounds", type=int, default=8)
    p.add_argument("--rate", type=int, default=1000)
    p.add_argument("--hog", type=int, default=0)
    args = p.parse_args()
    hogs = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
            for _ in range(args.hog)]
    try:
        losses, store_losses = [], []
        for i in range(args.rounds):
            lost, store_lost, load = round_(os.path.abspath(args.build), args.rate)
            losses.append(lost)
            store_losses.append(store_lost)
            print("round %d: lost %4d rows = %6.1f ms, the store %4d = %6.1f ms   load %s" % (
                i + 1, lost, lost * 1000 / args.rate, store_lost, store_lost * 1000 / args.rate, load), flush=True)
        losses.sort()
        print("lost ms: min %.1f  median %.1f  max %.1f  (%d rounds at %d/s, %d hogs)" % (
            losses[0] * 1000 / args.rate, losses[len(losses) // 2] * 1000 / args.rate,
            losses[-1] * 1000 / args.rate, args.rounds, args.rate, args.hog))
        print("the store, lost ms: max %.1f" % (max(store_losses) * 1000 / args.rate))
    finally:
        for h in hogs:
            h.kill()
            h.wait()


if __name__ == "__main__":
    main()
