#!/usr/bin/env python3
"""What the publishing thread alone costs: the program without a window
(--ohne-fenster, the simulator preloaded) publishes COUNT telegrams sent at
RATE a second to Debian's mosquitto, and mosquitto_sub takes them (QoS 1).

    publish_thread.py BUILD_DIR [--rate 1000] [--seconds 60] [--callgrind]

Prints the publishing thread's CPU time (user and system, from
/proc/PID/task/TID/stat) as points of a core over the sending time, or with
--syscalls its system calls per telegram (perf trace -s on that thread), and how
many telegrams reached the subscriber. The thread is the one that waits in
pselect6 (libmosquitto's loop); the others wait in poll or futex.
With --callgrind the program runs under callgrind instead (one file per
thread), and the publishing thread's instructions per telegram are printed:
the figure that does not move with the machine's load; system calls not
included.
"""
import argparse
import glob
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

PSELECT6 = 270  # x86-64


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(cond, seconds, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if cond():
            return
        time.sleep(0.1)
    raise RuntimeError("timed out waiting for " + what)


def publishing_thread(pid):
    for _ in range(200):
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{tid}/syscall") as f:
                    if f.read().split()[0] == str(PSELECT6):
                        return tid
            except (OSError, IndexError):
                pass
        time.sleep(0.05)
    raise RuntimeError("no thread in pselect6")


def ticks(pid, tid):
    with open(f"/proc/{pid}/task/{tid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def lines(path):
    with open(path, "rb") as f:
        return f.read().count(b"\n")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("build")
    p.add_argument("--rate", type=float, default=1000)
    p.add_argument("--seconds", type=float, default=60)
    p.add_argument("--callgrind", action="store_true")
    p.add_argument("--perf", metavar="FILE", help="perf record -g the thread into FILE (no CPU time)")
    p.add_argument("--syscalls", action="store_true", help="count the thread's system calls (perf trace; slows it: no CPU time)")
    args = p.parse_args()
    build = os.path.abspath(args.build)
    count = int(args.rate * args.seconds)
    work = tempfile.mkdtemp(prefix="zev_publish_")
    procs = []
    try:
        port = free_port()
        conf = os.path.join(work, "m.conf")
        with open(conf, "w") as f:
            f.write(f"listener {port} 127.0.0.1\nallow_anonymous true\nuser root\nmax_queued_messages 0\n")
        procs.append(subprocess.Popen(["mosquitto", "-c", conf], stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL))
        wait_for(lambda: subprocess.run(["mosquitto_pub", "-p", str(port), "-t", "probe", "-n"],
                                        capture_output=True).returncode == 0, 20, "the broker")
        sub_out = os.path.join(work, "sub.txt")
        procs.append(subprocess.Popen(["mosquitto_sub", "-p", str(port), "-q", "1", "-t", "zev/B/rx/telegramm"],
                                      stdout=open(sub_out, "wb"), stderr=subprocess.DEVNULL))
        time.sleep(0.5)
        sock = os.path.join(work, "sim.sock")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "ZEV_NO_JOURNAL")}
        env.update(HIDSIM_SOCKET=sock, HIDSIM_START="plugged", XDG_DATA_HOME=os.path.join(work, "daten"),
                   LD_PRELOAD=os.path.join(build, "libhidsim.so"), HOME=work)
        cmd = [os.path.join(build, "zev-datalogger"), "--ohne-fenster", "--broker", f"mqtt://127.0.0.1:{port}",
               "--standort", "B", "--empfaenger", "rx"]
        if args.callgrind:
            cmd = ["valgrind", "--tool=callgrind", "--separate-threads=yes",
                   f"--callgrind-out-file={work}/cg.out"] + cmd
        prog = subprocess.Popen(cmd, cwd=work, env=env, stderr=open(os.path.join(work, "prog.err"), "w"))
        procs.append(prog)
        wait_for(lambda: os.path.exists(sock), 120, "the simulator's socket")

        def stats():
            # Under callgrind the simulator may not answer in time: asked again.
            while True:
                out = subprocess.run([os.path.join(build, "hidsim"), "--socket", sock, "stats"],
                                     capture_output=True, text=True).stdout
                try:
                    return json.loads(out)
                except ValueError:
                    time.sleep(0.5)
        wait_for(lambda: stats()["opens"] >= 1, 120, "the program to open the receiver")
        tid = None if args.callgrind else publishing_thread(prog.pid)
        strace = None
        if tid and args.syscalls:
            strace = subprocess.Popen(["perf", "trace", "-s", "-o", os.path.join(work, "strace.txt"), "-t", tid],
                                      stderr=subprocess.DEVNULL)
        elif tid and args.perf:
            strace = subprocess.Popen(["perf", "record", "-g", "-o", os.path.abspath(args.perf), "-t", tid],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if strace:
            time.sleep(1)
        if tid:
            before = ticks(prog.pid, tid)
        t0 = time.monotonic()
        sent = subprocess.run([os.path.join(build, "bench_sender"), sock, str(args.rate), str(count)],
                              capture_output=True, text=True, check=True).stdout.strip()
        # A machine too busy to read the simulator in time drops reports before the program.
        wait_for(lambda: stats()["reports_delivered"] + stats()["reports_dropped"] >= count, 60, "the reports")
        taken = stats()["reports_delivered"]
        wait_for(lambda: lines(sub_out) >= taken, 60 + (600 if args.callgrind else 0), f"{taken} at the subscriber")
        took = time.monotonic() - t0
        load = os.getloadavg()
        print(f"sender: {sent}")
        print(f"at the subscriber: {lines(sub_out)} of {taken} the program read ({count - taken} dropped by the "
              f"simulator); load average {load[0]:.1f} {load[1]:.1f}")
        count = taken
        if tid and not strace:
            cpu = (ticks(prog.pid, tid) - before) / os.sysconf("SC_CLK_TCK")
            print(f"publishing thread: {cpu:.2f} s CPU in {took:.1f} s = {100 * cpu / took:.2f} points of a core, "
                  f"{1e6 * cpu / count:.1f} us a telegram")
        if strace:
            strace.send_signal(signal.SIGINT)
            strace.wait()
        if strace and args.syscalls:
            text = open(os.path.join(work, "strace.txt")).read()
            calls = [(m.group(1), int(m.group(2))) for m in re.finditer(r"^\s+(\w+)\s+(\d+)\s+\d+\s", text, re.M)]
            print(f"publishing thread: {sum(n for _, n in calls) / count:.2f} system calls a telegram: "
                  + ", ".join(f"{name} {n / count:.2f}" for name, n in calls))
        prog.send_signal(signal.SIGTERM)
        prog.wait(timeout=600)
        if args.callgrind:
            for name in sorted(glob.glob(f"{work}/cg.out-*")):
                text = subprocess.run(["callgrind_annotate", "--inclusive=yes", name], capture_output=True,
                                      text=True).stdout
                m = re.search(r"^\s*([\d,]+) \([^)]*\)\s+\S*Veroeffentlicher::Werk::lauf\(\)", text, re.M)
                if m:
                    n = int(m.group(1).replace(",", ""))
                    print(f"publishing thread: {n:,} instructions, {n // count:,} a telegram")
                    print("\n".join(text.splitlines()[:60]))
    finally:
        for q in procs:
            if q.poll() is None:
                q.kill()
                q.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
