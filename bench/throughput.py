#!/usr/bin/env python3
"""Throughput of the shipped program: the real binary with the receiver
simulator preloaded, fed at steady rates over one socket connection.

Usage (under a display, see bench/throughput.sh):
  throughput.py BUILD [--runs 3] [--seconds 30] [--rates 50,100,...]
                      [--burst 5000] [--idle 30] [--preload ROWS] [--overview]
                      [--histories N] [--load-during ROWS] [--search TEXT]

For every case and run a fresh program is started in a scratch folder. The
case's reports are sent by bench_sender; once they have all left the
simulator's queue and the program is quiet, the log is saved through
Datei > Speichern (keyboard, as a user would) and read back. Printed per case,
as min / median / max over the runs (one value when all runs agree):
  sent        reports the simulator accepted
  delivered   reports the program read (simulator stats)
  dropped     reports lost to the full queue (simulator stats)
  lost        reports missing from the saved log, told apart: "late" ones
              were sent while the sender itself ran behind its schedule (the
              machine stalled it, then it caught up in a burst no receiver
              queue holds; a spell counts until 63 reports after it), all
              others are the program's
  saved       call rows in the saved log; "in order" when they are exactly
              the reports sent, in the order sent
  CPU %       the program's CPU time from the first report sent until the
              last has left the queue, per wall-clock time; one core = 100 %
  p50, p99    time from a report being queued to being read (simulator)
  journal     how far the journal fell behind at most while reports came:
              seconds since the report after the last one in its file was
              sent, sampled every 50 ms (its writer batches rows for up to
              0.1 s)

--load-during ROWS opens a log of that many rows through Datei > Öffnen five
seconds after the first report of each case; the reports that arrive while it
loads must follow its rows, in order. Opening a log blanks the rows before it,
so the reports before the load are looked for in the journal instead.

--search TEXT types Ctrl+F, TEXT and Enter two seconds after the first report
of each case: the search goes through the table (the rows of --preload among
them) while the reports keep coming. Printed per run: the search window's
title at the end, which counts the hits.

--overview runs, at each rate, a site of 1024 directory participants and 4096
unknown senders taking turns, twice per run back to back: with the participant
overview closed, and open (Ctrl+T) and sorted by "Zuletzt" (a click on its
header), so that every update re-sorts it. With --histories N the open case
also opens the histories of the overview's first N rows (Enter on each row).
With --broker as well, only the open case, publishing to a local mosquitto.
"""
import argparse
import json
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time



def titel(build):
    """The main window's title, from the header the build generates."""
    with open(os.path.join(build, "generated", "app", "version.h")) as f:
        return re.search(r'^#define ZEV_TITEL "(.*)"$', f.read(), re.M).group(1)

HZ = os.sysconf("SC_CLK_TCK")
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / HZ


def wait_for(cond, timeout, what):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if cond():
            return
        time.sleep(0.05)
    raise RuntimeError("timed out waiting for " + what)


def wait_quiet(pid, timeout=600):
    """Until the program used less than 5 % of a core for half a second."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        before = cpu_seconds(pid)
        time.sleep(0.5)
        if cpu_seconds(pid) - before < 0.025:
            return
    raise RuntimeError("the program did not become quiet")


def find_window(pattern):
    # Dialogs are made once and hidden after use: only shown windows count.
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def search(prog, text):
    """Ctrl+F in the main window, TEXT and Enter in the search window; returns that window."""
    main = find_window("^%s$" % re.escape(prog.titel))
    # A busy program may miss the key: try again.
    for _ in range(3):
        subprocess.run(["xdotool", "windowfocus", "--sync", main], check=True)
        subprocess.run(["xdotool", "key", "ctrl+f"], check=True)
        end = time.monotonic() + 5
        while time.monotonic() < end and not find_window("^Suchen"):
            time.sleep(0.05)
        if find_window("^Suchen"):
            break
    win = find_window("^Suchen")
    if not win:
        raise RuntimeError("Ctrl+F opened no search window")
    subprocess.run(["xdotool", "windowfocus", "--sync", win], check=True)
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    return win


class Program:
    def __init__(self, build, work, extra=()):
        self.build, self.work = build, work
        self.titel = titel(build)
        self.sock = os.path.join(work, "sim.sock")
        env = dict(os.environ, HIDSIM_SOCKET=self.sock, HIDSIM_START="plugged",
                   LD_PRELOAD=os.path.join(build, "libhidsim.so"), XDG_DATA_HOME=os.path.join(work, "daten"))
        self.proc = subprocess.Popen([os.path.join(build, "zev-datalogger"), *extra], cwd=work, env=env,
                                     stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "stderr"), "w"))
        wait_for(lambda: os.path.exists(self.sock) and self.stats_or_none(), 30, "the simulator socket")
        wait_for(lambda: find_window("^%s$" % re.escape(self.titel)), 30, "the main window")

    def stats_or_none(self):
        try:
            return self.stats()
        except OSError:
            return None

    def stats(self):
        with socket.socket(socket.AF_UNIX) as s:
            s.connect(self.sock)
            s.sendall(b"stats\n")
            data = b""
            while not data.endswith(b"\n"):
                chunk = s.recv(4096)
                if not chunk:
                    break
                data += chunk
        return json.loads(data)

    def menu(self, entry, path):
        subprocess.run([sys.executable, os.path.join(ROOT, "tools/scripts/datei_menu.py"), str(self.proc.pid),
                        entry, path], check=True, timeout=600)

    def open_log(self, path):
        self.menu("oeffnen", path)
        wait_quiet(self.proc.pid)

    def save_log(self, path):
        self.menu("speichern", path)
        wait_for(lambda: os.path.exists(path), 600, "the saved log")
        wait_quiet(self.proc.pid)

    def close(self):
        subprocess.run([sys.executable, os.path.join(ROOT, "tools/scripts/close_window.py"), self.titel], check=True)
        try:
            return self.proc.wait(60)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return "killed"


def write_preload(path, rows):
    record = '"2024/03/05 14:07:09","vorher","  1234566","Repeater REQ"\r'
    with open(path, "w", newline="") as f:
        for _ in range(rows // 10000):
            f.write(record * 10000)
        f.write(record * (rows % 10000))


# The overview's site: this many named participants, then as many unknown senders again.
SITE_NAMED, SITE_UNKNOWN = 1024, 4096


def write_site(path):
    with open(path, "w", newline="") as f:
        for a in range(SITE_NAMED):
            f.write("Eintrag: Teilnehmer %04d\t%03d %03d 000 000 127\r\n" % (a, a & 255, a >> 8))


def late_spells(text):
    """The sender's late spells, from its "late FIRST-LAST:MS,..." field."""
    if text == "-":
        return []
    spells = []
    for part in text.split(","):
        span, ms = part.split(":")
        first, last = span.split("-")
        spells.append((int(first), int(last), float(ms)))
    return spells


def lost_split(numbers, sent, spells, cycle=0):
    """Reports missing from the log: (while the sender was late, others)."""
    # The rows come in sending order: what the log skips of that order is missing.
    missing, j = [], 0
    for i in range(sent):
        if j < len(numbers) and numbers[j] == (i % cycle if cycle else i):
            j += 1
        else:
            missing.append(i)
    # The receiver's queue of 63 may still overflow from the catch-up burst.
    late = {n for n in missing if any(first <= n <= last + 63 for first, last, _ in spells)}
    return len(late), len(missing) - len(late)


def call_rows(path, sent, cycle=0):
    """Bench rows in the saved log, whether they are exactly 0..sent-1 in order
    (modulo cycle when senders take turns), and their numbers."""
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    numbers = []
    for record in text.split("\r"):
        cells = record.split('","')
        if len(cells) == 4 and (cells[1] == "unbekannt" or cycle) and cells[3] == 'Taster REQ"':
            numbers.append(int(cells[2][:-1]))
    return len(numbers), numbers == [i % cycle if cycle else i for i in range(sent)], numbers


class JournalLag(threading.Thread):
    """Samples how many seconds of the reports sent, on the sender's schedule,
    are not yet in the journal; keeps the largest. With `cycle`, senders take
    turns and an address comes again every `cycle` reports: the report's
    number is the next after the last one's with that address."""

    def __init__(self, work, rate, count, cycle=0):
        super().__init__(daemon=True)
        self.folder = os.path.join(work, "daten", "zev-datalogger", "journal")
        self.rate, self.count, self.cycle, self.t0 = rate, count, cycle, time.monotonic()
        self.most, self.halt, self.numbers = 0.0, threading.Event(), []

    def run(self):
        f, rest = None, b""
        while not self.halt.wait(0.05):
            if f is None:
                # The journal itself, not the broker's outbox beside it.
                names = [n for n in os.listdir(self.folder) if n.endswith(".csv")] if os.path.isdir(self.folder) else []
                if names:
                    f = open(os.path.join(self.folder, max(names)), "rb")
            if f is not None:
                records = (rest + f.read()).split(b"\r")
                rest = records.pop()
                for r in records:
                    cells = r.split(b'","')
                    if len(cells) == 4 and cells[3] == b'Taster REQ"':
                        self.numbers.append(self.number(int(cells[2][:-1])))
            # The next report the journal waits for follows the last it has: a
            # report the receiver dropped is not waited for.
            following = self.numbers[-1] + 1 if self.numbers else 0
            now = time.monotonic() - self.t0
            if following < min(self.count, int(now * self.rate)) and now < self.count / self.rate + 1:
                self.most = max(self.most, now - following / self.rate)

    def number(self, address):
        if not self.cycle or not self.numbers:
            return address
        last = self.numbers[-1]
        n = last - last % self.cycle + address
        return n if n > last else n + self.cycle

    def stop(self):
        """Waits until the journal holds `count` rows or is quiet for 5 s."""
        end = time.monotonic() + 5
        while len(self.numbers) < self.count and time.monotonic() < end:
            time.sleep(0.1)
        self.halt.set()
        self.join()
        return self.most


def broker_start(work):
    """Debian's mosquitto on a free loopback port and a subscriber to everything."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    conf = os.path.join(work, "mosquitto.conf")
    with open(conf, "w") as f:
        f.write("listener %d 127.0.0.1\nallow_anonymous true\nuser root\n" % port)
    procs = [subprocess.Popen(["mosquitto", "-c", conf], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
    time.sleep(0.5)
    procs.append(subprocess.Popen(["mosquitto_sub", "-p", str(port), "-q", "1", "-t", "zev/#"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    return procs, ["--broker", "mqtt://127.0.0.1:%d" % port, "--standort", "bench", "--empfaenger", "rx"]


def measure(args, rate, count, preload, overview=None, broker=False):
    """overview: None for the plain cases, else "closed" or "open"; broker: publishing on."""
    work = tempfile.mkdtemp(prefix="zevtp.")
    cycle = SITE_NAMED + SITE_UNKNOWN if overview else 0
    broker_procs, extra = broker_start(work) if broker else ([], [])
    try:
        if overview:
            write_site(os.path.join(work, "konfig.vlk"))
        prog = Program(args.build, work, extra)
        if overview == "open":
            script = os.path.join(ROOT, "tools/scripts/uebersicht.py")
            subprocess.run([sys.executable, script, str(prog.proc.pid), "oeffnen"], check=True, timeout=60)
            subprocess.run([sys.executable, script, str(prog.proc.pid), "sortieren", "3"], check=True, timeout=60)
            # After the sort: a history opens beside the main window, over the overview's header.
            for row in range(args.histories):
                subprocess.run([sys.executable, script, str(prog.proc.pid), "verlauf", str(row)], check=True,
                               timeout=60)
        if preload:
            write_preload(os.path.join(work, "vorher.csv"), preload)
            prog.open_log(os.path.join(work, "vorher.csv"))
        if args.load_during:
            write_preload(os.path.join(work, "waehrend.csv"), args.load_during)
        time.sleep(1)
        pid = prog.proc.pid
        cpu0, t0 = cpu_seconds(pid), time.monotonic()
        journal = JournalLag(work, rate, count, cycle) if rate else None
        if count:
            if journal:
                journal.start()
            sender = subprocess.Popen([os.path.join(args.build, "bench_sender"), prog.sock, str(rate), str(count),
                                       "0", str(cycle)], stdout=subprocess.PIPE, text=True)
            if args.load_during:
                time.sleep(5)
                prog.menu("oeffnen", os.path.join(work, "waehrend.csv"))
            suchfenster = None
            if args.search:
                time.sleep(2)
                suchfenster = search(prog, args.search)
            out = sender.communicate()[0]
            if sender.returncode:
                raise RuntimeError("bench_sender failed")
            fields = out.split()
            sent, send_s = int(fields[1]), float(fields[5])
            spells = late_spells(fields[9])
        else:
            time.sleep(args.idle)
            sent, send_s, spells = 0, args.idle, []
        wait_for(lambda: (lambda s: s["reports_delivered"] + s["reports_dropped"] >= sent)(prog.stats()),
                 600, "the queue to empty")
        cpu1, t1 = cpu_seconds(pid), time.monotonic()
        wait_quiet(pid)
        journal_lag = journal.stop() if journal and count else 0.0
        stats = prog.stats()
        search_title = ""
        if count and args.search:
            search_title = subprocess.run(["xdotool", "getwindowname", suchfenster], capture_output=True,
                                          text=True).stdout.strip()
        log = os.path.join(work, "log.csv")
        prog.save_log(log)
        saved, in_order, numbers = call_rows(log, sent, cycle)
        blanked = 0
        if args.load_during:
            # Opening a log blanks the rows before it: those are counted in the
            # journal, the rest in the saved log.
            blanked = numbers[0] if numbers else sent
            in_order = in_order or numbers == list(range(blanked, sent))
            numbers = journal.numbers[:blanked] + numbers
            in_order = in_order and journal.numbers[:blanked] == list(range(blanked))
        lost_late, lost_program = lost_split(numbers, sent, spells, cycle)
        status = prog.close()
        misuse = stats["misuse"]
        if status != 0 or misuse:
            print("  warning: exit status %s, misuse %d" % (status, misuse), file=sys.stderr)
        return {
            "sent": sent, "delivered": stats["reports_delivered"], "dropped": stats["reports_dropped"],
            "saved": saved, "in_order": in_order, "cpu": 100 * (cpu1 - cpu0) / (t1 - t0),
            "p50": stats["latency_p50_us"] / 1000, "p99": stats["latency_p99_us"] / 1000, "send_s": send_s,
            "lost_late": lost_late, "lost_program": lost_program,
            "late_max": max([ms for _, _, ms in spells], default=0.0), "journal": journal_lag,
            "blanked": blanked, "search": search_title,
        }
    finally:
        for b in broker_procs:
            b.kill()
            b.wait()
        shutil.rmtree(work, ignore_errors=True)


def spread(values, fmt):
    values = sorted(values)
    texts = [fmt % v for v in (values[0], statistics.median(values), values[-1])]
    return texts[0] if len(set(texts)) == 1 else " / ".join(texts)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("build")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--seconds", type=float, default=30)
    p.add_argument("--rates", default="50,100,200,500,1000,2000")
    p.add_argument("--burst", type=int, default=5000, help="reports sent back to back (0: none)")
    p.add_argument("--idle", type=float, default=30, help="seconds connected without reports (0: none)")
    p.add_argument("--preload", type=int, default=0, help="rows loaded from a log before sending")
    p.add_argument("--load-during", type=int, default=0, help="rows of a log opened while the reports come")
    p.add_argument("--search", default="", help="text searched with Ctrl+F 2 s after the first report")
    p.add_argument("--broker", action="store_true",
                   help="only the rates, each with publishing to a local mosquitto off and on; with --overview, "
                        "only the overview open and publishing")
    p.add_argument("--overview", action="store_true",
                   help="only the rates, each with the participant overview closed and open")
    p.add_argument("--histories", type=int, default=0,
                   help="with --overview: histories opened with the overview (first rows)")
    args = p.parse_args()
    args.build = os.path.abspath(args.build)

    cases = []
    if args.idle and not args.overview:
        cases.append(("idle %g s" % args.idle, 0, 0, None))
    for r in args.rates.split(","):
        if r:
            count = int(float(r) * args.seconds)
            if args.broker and args.overview:
                cases.append(("%s/s overview open%s, publishing" % (r, " + %d histories" % args.histories
                                                                    if args.histories else ""),
                              float(r), count, "open+broker"))
            elif args.broker:
                cases.append(("%s/s broker off" % r, float(r), count, None))
                cases.append(("%s/s broker on" % r, float(r), count, "broker"))
            elif args.overview:
                cases.append(("%s/s overview closed" % r, float(r), count, "closed"))
                cases.append(("%s/s overview open%s" % (r, " + %d histories" % args.histories
                                                        if args.histories else ""), float(r), count, "open"))
            else:
                cases.append(("%s/s" % r, float(r), count, None))
    if args.burst and not args.overview:
        cases.append(("burst %d" % args.burst, 0, args.burst, None))

    print("load average at start: %s" % open("/proc/loadavg").read().strip(), flush=True)
    results = {c[0]: [] for c in cases}
    for run in range(args.runs):
        for name, rate, count, overview in cases:
            r = measure(args, rate, count, args.preload, overview.split("+")[0] if overview and overview != "broker"
                        else None, overview is not None and overview.endswith("broker"))
            results[name].append(r)
            print("  run %d %-12s sent %6d delivered %6d dropped %6d saved %6d %-8s lost: sender late %d, program %d"
                  "  CPU %5.1f %%  p50 %6.1f ms  p99 %6.1f ms  journal %.2f s  (sent in %.2f s, sender late up to %.1f ms%s)"
                  % (run + 1, name, r["sent"], r["delivered"], r["dropped"], r["saved"],
                     "in order" if r["in_order"] else "GAPS", r["lost_late"], r["lost_program"], r["cpu"], r["p50"],
                     r["p99"], r["journal"], r["send_s"], r["late_max"],
                     ", %d blanked by the load, found in the journal" % r["blanked"] if args.load_during else "")
                  + ("  search window: %s" % r["search"] if args.search else ""),
                  file=sys.stderr)
    print("load average at end: %s" % open("/proc/loadavg").read().strip())
    if args.preload:
        print("with %d rows loaded before sending" % args.preload)
    if args.load_during:
        print("with a log of %d rows opened 5 s after the first report" % args.load_during)
    print()
    print("| case | sent | delivered | dropped | rows saved | lost, sender late | lost, program | CPU % | p50 ms | p99 ms"
          " | journal behind, s |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for name, _, _, _ in cases:
        rs = results[name]
        order = "" if all(r["in_order"] for r in rs) else " (gaps)"
        print("| %s | %s | %s | %s | %s%s | %s | %s | %s | %s | %s | %s |" % (
            name, spread([r["sent"] for r in rs], "%d"), spread([r["delivered"] for r in rs], "%d"),
            spread([r["dropped"] for r in rs], "%d"), spread([r["saved"] for r in rs], "%d"), order,
            spread([r["lost_late"] for r in rs], "%d"), spread([r["lost_program"] for r in rs], "%d"),
            spread([r["cpu"] for r in rs], "%.1f"), spread([r["p50"] for r in rs], "%.1f"),
            spread([r["p99"] for r in rs], "%.1f"), spread([r["journal"] for r in rs], "%.2f")))


if __name__ == "__main__":
    main()
