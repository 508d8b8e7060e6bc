#!/usr/bin/env python3
"""Instructions the shipped program takes per telegram, whole and with all
its threads: the real binary with the receiver simulator preloaded, under
callgrind, its clocks slowed by libfaketime so that its timers (display
updates, the journal's writer, the publishing thread, the toolkit's
animations) fire at their own rates in the program's time while callgrind
makes it slow. The telegrams are sent at the slowed rate.

Usage (under a display, see bench/program.sh):
  program.py BUILD SHIM [--cases a,b,...] [--tempo 0.1] [--fast 2000] [--quiet 3]
             [--keep FOLDER]

BUILD holds zev-datalogger, libhidsim.so and bench_sender; SHIM is
libuhr_shim.so. The site is that of bench/throughput.py's --overview: 1024
named participants and 4096 unknown senders taking turns, each heard once
at 1000/s before the count. Cases, each counted from zeroing the counters
to the dump after its last telegram (a quiet case: one interval after it,
so a fade after the last one counts):
  closed       1000/s, overview closed, --fast telegrams
  open         1000/s, overview open and sorted by "Zuletzt"
  histories    1000/s, as open with the histories of its first three rows
  publishing   1000/s, overview closed, publishing to a local mosquitto
  second       one telegram a second, overview closed, --quiet telegrams
  second-open  one a second, overview open
  quiet        one every 5 s, overview closed
Printed per case: instructions per telegram (all threads), and the main
thread's share.
"""
import argparse
import glob
import os
import re
import subprocess
import sys
import tempfile
import time
import shutil

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import throughput  # noqa: E402

ROOT = throughput.ROOT
FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
UEBERSICHT = os.path.join(ROOT, "tools/scripts/uebersicht.py")

# name: (telegrams a second in the program's time, overview, histories, publishing)
CASES = {
    "closed": (1000, False, 0, False),
    "open": (1000, True, 0, False),
    "histories": (1000, True, 3, False),
    "publishing": (1000, False, 0, True),
    "second": (1, False, 0, False),
    "second-open": (1, True, 0, False),
    "quiet": (0.2, False, 0, False),
}


class Counted:
    """The program under callgrind with its clock slowed."""

    def __init__(self, args, work, extra, case):
        self.work, self.tempo, self.case = work, args.tempo, case
        self.sock = os.path.join(work, "sim.sock")
        self.out = os.path.join(work, "cg")
        env = dict(os.environ, HIDSIM_SOCKET=self.sock, HIDSIM_START="plugged",
                   LD_PRELOAD=":".join([args.shim, FAKETIME, os.path.join(args.build, "libhidsim.so")]),
                   FAKETIME="+0 x%g" % args.tempo, XDG_DATA_HOME=os.path.join(work, "daten"))
        # libfaketime caches the time for a while unless told not to.
        env["FAKETIME_NO_CACHE"] = "1"
        self.proc = subprocess.Popen(
            ["valgrind", "--tool=callgrind", "--separate-threads=yes", "--callgrind-out-file=%s.%%p" % self.out,
             os.path.join(args.build, "zev-datalogger"), *extra],
            cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "stderr"), "w"))
        self.titel = throughput.titel(args.build)
        throughput.wait_for(lambda: os.path.exists(self.sock) and self.stats_or_none(), 300, "the simulator socket")
        throughput.wait_for(lambda: throughput.find_window("^%s$" % re.escape(self.titel)), 300, "the main window")
        self.dumps = 0
        self.keep = args.keep and os.path.join(os.path.abspath(args.keep), self.case)

    stats_or_none = throughput.Program.stats_or_none
    stats = throughput.Program.stats

    def control(self, option):
        subprocess.run(["callgrind_control", option, str(self.proc.pid)], check=True, stdout=subprocess.DEVNULL)

    def dump(self):
        """Instructions since the last zeroing: (all threads, the main thread)."""
        self.dumps += 1
        self.control("-d")
        pattern = "%s.%d.%d-*" % (self.out, self.proc.pid, self.dumps)
        throughput.wait_for(lambda: glob.glob(pattern), 60, "the dump")
        time.sleep(1)
        totals = {}
        for name in glob.glob(pattern):
            with open(name) as f:
                # The count since the zeroing, as callgrind_annotate shows it;
                # after a zeroing a file's "totals" line can be larger.
                found = re.search(r"^summary: (\d+)", f.read(), re.M)
            totals[name] = int(found.group(1)) if found else 0
        main = totals.get("%s.%d.%d-01" % (self.out, self.proc.pid, self.dumps), 0)
        if self.keep:
            os.makedirs(self.keep, exist_ok=True)
            for name in totals:
                shutil.copy(name, self.keep)
        return sum(totals.values()), main

    def open_overview(self, histories):
        win = throughput.find_window("^%s$" % re.escape(self.titel))
        subprocess.run(["xdotool", "windowfocus", "--sync", win, "key", "ctrl+t"], check=True)
        throughput.wait_for(lambda: throughput.find_window("^Teilnehmer.*bersicht$"), 300, "the overview")
        time.sleep(2)
        subprocess.run([sys.executable, UEBERSICHT, str(self.proc.pid), "sortieren", "3"], check=True, timeout=300)
        for row in range(histories):
            time.sleep(2)
            subprocess.run([sys.executable, UEBERSICHT, str(self.proc.pid), "verlauf", str(row)], check=True,
                           timeout=300)

    def close(self):
        subprocess.run([sys.executable, os.path.join(ROOT, "tools/scripts/close_window.py"), self.titel], check=True)
        try:
            self.proc.wait(300)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def count(args, name):
    rate, overview, histories, publishing = CASES[name]
    work = tempfile.mkdtemp(prefix="zevcg.")
    cycle = throughput.SITE_NAMED + throughput.SITE_UNKNOWN
    broker_procs, extra = throughput.broker_start(work) if publishing else ([], [])
    try:
        throughput.write_site(os.path.join(work, "konfig.vlk"))
        prog = Counted(args, work, extra, name)
        if overview:
            prog.open_overview(histories)
        n = args.fast if rate >= 100 else args.quiet
        # Every participant heard once at 1000/s first: the site's first
        # telegrams (each participant new) are left out, and the log table
        # is full and scrolls.
        warm = cycle
        subprocess.run([os.path.join(args.build, "bench_sender"), prog.sock, "%g" % (1000 * args.tempo), str(warm),
                        "0", str(cycle)], check=True, stdout=subprocess.DEVNULL)
        throughput.wait_for(lambda: prog.stats()["reports_delivered"] >= warm, 600, "the first telegrams")
        # A quiet case starts as the site does: a pause, then the telegrams.
        time.sleep(1 / rate / args.tempo if rate < 100 else 2)
        prog.control("-z")
        subprocess.run([os.path.join(args.build, "bench_sender"), prog.sock, "%g" % (rate * args.tempo), str(n),
                        str(warm % cycle), str(cycle)], check=True, stdout=subprocess.DEVNULL)
        throughput.wait_for(lambda: prog.stats()["reports_delivered"] >= warm + n, 600, "the telegrams")
        # The interval after the last telegram (its display update, or a fade).
        time.sleep(1 / rate / args.tempo if rate < 100 else 0.2 / args.tempo)
        total, main = prog.dump()
        stats = prog.stats()
        prog.close()
        if stats["reports_dropped"]:
            print("  warning: %s: %d telegrams dropped" % (name, stats["reports_dropped"]), file=sys.stderr)
        return total / n, main / n
    finally:
        for b in broker_procs:
            b.kill()
            b.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("build")
    p.add_argument("shim")
    p.add_argument("--cases", default=",".join(CASES))
    p.add_argument("--tempo", type=float, default=0.1, help="the program's clock against the real one")
    p.add_argument("--fast", type=int, default=2000, help="telegrams counted at 1000/s")
    p.add_argument("--quiet", type=int, default=3, help="telegrams counted at the quiet rates")
    p.add_argument("--keep", help="a folder to keep each case's callgrind files in (for callgrind_annotate)")
    args = p.parse_args()
    args.build, args.shim = os.path.abspath(args.build), os.path.abspath(args.shim)
    print("load average at start: %s" % open("/proc/loadavg").read().strip(), flush=True)
    for name in args.cases.split(","):
        total, main = count(args, name)
        print("%-12s %12.0f instructions a telegram (main thread %.0f)" % (name, total, main), flush=True)
    print("load average at end: %s" % open("/proc/loadavg").read().strip())


if __name__ == "__main__":
    main()
