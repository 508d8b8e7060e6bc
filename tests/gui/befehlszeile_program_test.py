#!/usr/bin/env python3
"""The shipped program's command line, one table for both modes: --help and
--version print and end with status 0 without the toolkit (no display is
there to open a window on), also beside a running window of the same folder,
which stays the only one; an unknown option, an option without its value and
a name too long for a topic are refused with one line on stderr and status 2,
as is --pruefbericht where the site has nothing to report;
the window and the site box start with options and plain arguments (which
are passed over) and end cleanly.

    befehlszeile_program_test.py BUILD_DIR SOURCE_DIR
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

build, src = (os.path.abspath(a) for a in sys.argv[1:3])
work = tempfile.mkdtemp(prefix="zev_befehlszeile_")
prog = os.path.join(build, "zev-datalogger")
version = re.search(r'#define ZEV_VERSION "(.*)"', open(os.path.join(build, "generated/app/version.h")).read()).group(1)
title = re.search(r'#define ZEV_TITEL "(.*)"', open(os.path.join(build, "generated/app/version.h")).read()).group(1)
# Every option the sources read.
options = sorted(set(re.findall(r'"(--[a-z-]+)"', open(os.path.join(src, "app/befehlszeile.cpp")).read() +
                                open(os.path.join(src, "broker/broker_einstellungen.cpp")).read())))
failures = []
procs = []


def fail(msg):
    failures.append(msg)
    print("FAIL:", msg)


def environment(display):
    env = {k: v for k, v in os.environ.items() if k not in ("ZEV_NO_JOURNAL", "HIDSIM_START")}
    env.update(XDG_DATA_HOME=os.path.join(work, "data"), HIDSIM_SOCKET=os.path.join(work, "sim.sock"),
               LD_PRELOAD=os.path.join(build, "libhidsim.so"))
    if not display:
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
    return env


def run(args, display=False):
    return subprocess.run([prog, *args], cwd=work, env=environment(display), capture_output=True, text=True,
                          timeout=60)


def windows(shown=False):
    r = subprocess.run(["xdotool", "search", *(["--onlyvisible"] if shown else []), "--name", "^%s$" % re.escape(title)],
                       capture_output=True, text=True)
    return r.stdout.split()


def wait_for(cond, what, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if cond():
            return True
        time.sleep(0.1)
    fail("timed out waiting for " + what)
    return False


HILFE = "help"
# arguments, exit status, stdout (HILFE: the help naming every option), the line on stderr (a pattern)
TABLE = [
    (["--help"], 0, HILFE, None),
    (["--ohne-fenster", "--help"], 0, HILFE, None),
    (["--help", "--unbekannt", "--broker"], 0, HILFE, None),
    (["--version"], 0, f"zev-datalogger {version}\n", None),
    (["--ohne-fenster", "--standort=S", "--version"], 0, f"zev-datalogger {version}\n", None),
    (["--unbekannt"], 2, "", r"unbekannte Option --unbekannt \(zev-datalogger --help nennt alle\)"),
    (["--ohne-fenster", "-x"], 2, "", r"unbekannte Option -x "),
    (["--broker=mqtt://localhost", "--ohne-fenster=ja"], 2, "", r"unbekannte Option --ohne-fenster=ja "),
    (["--broker"], 2, "", r"--broker braucht einen Wert\."),
    (["--ohne-fenster", "--standort", "S", "--empfaenger"], 2, "", r"--empfaenger braucht einen Wert\."),
    (["--standort=" + "S" * 300], 2, "", r"Der Standort ist zu lang"),
    (["--folgen", "B," + "R" * 300], 2, "", r"Der Name eines gefolgten Empfängers ist zu lang"),
    (["--pruefbericht"], 2, "", r"--pruefbericht braucht den Namen der PDF-Datei"),
    (["--pruefbericht="], 2, "", r"--pruefbericht braucht den Namen der PDF-Datei"),
    (["--pruefbericht", "p.pdf", "--unbekannt"], 2, "", r"unbekannte Option --unbekannt "),
    # No store in this folder: nothing to report, and no window or display needed.
    (["--pruefbericht=p.pdf", "--standort=S"], 2, "", r"keine Prüfung dieses Standorts gespeichert"),
]

try:
    for args, status, stdout, stderr in TABLE:
        r = run(args)
        case = " ".join(a[:40] for a in args)
        if r.returncode != status:
            fail(f"{case}: exit status {r.returncode}, not {status}; stderr {r.stderr!r}")
        if stdout == HILFE:
            missing = [o for o in options if o not in r.stdout]
            if missing or not r.stdout.startswith("Aufruf: zev-datalogger"):
                fail(f"{case}: the help lacks {missing}: {r.stdout!r}")
        elif r.stdout != stdout:
            fail(f"{case}: stdout {r.stdout!r}")
        lines = r.stderr.splitlines()
        if stderr is None and lines:
            fail(f"{case}: stderr {r.stderr!r}")
        if stderr is not None and (len(lines) != 1 or not re.match("zev-datalogger: " + stderr, lines[0])):
            fail(f"{case}: stderr {r.stderr!r}")
        print(f"{case}: {r.returncode}")

    # The window, with an option and a plain argument; --help and --version beside it open no second one.
    err = open(os.path.join(work, "fenster.err"), "w")
    fenster = subprocess.Popen([prog, "--empfaenger", "Haus-A", "beliebig"], cwd=work, env=environment(True),
                               stderr=err)
    procs.append(fenster)
    # Shown, not only made: a close request before its event loop runs may go unheard.
    if wait_for(lambda: len(windows(shown=True)) == 1 and len(windows()) == 1, "the window"):
        for args in (["--help"], ["--version"]):
            r = run(args, display=True)
            if r.returncode != 0 or not r.stdout:
                fail(f"{args} beside the window: {r.returncode} {r.stderr!r}")
        # They have ended: a window of theirs would be gone with them, the running one stays.
        if len(windows()) != 1:
            fail(f"windows after --help and --version beside the window: {len(windows())}")
        # Asked again every 5 s until it has ended: a slow start (a sanitizer
        # on a busy machine) may not have heard the first request.
        gefragt = [0.0]

        def geschlossen():
            if fenster.poll() is not None:
                return True
            if time.monotonic() - gefragt[0] >= 5:
                gefragt[0] = time.monotonic()
                subprocess.run([sys.executable, os.path.join(src, "tools/scripts/close_window.py"), title],
                               capture_output=True)
            return False
        wait_for(geschlossen, "the window to close", 120)
        if fenster.wait(timeout=60) != 0:
            fail(f"the window's exit status {fenster.returncode}")
        print("window: started with options, --help and --version beside it, closed: 0")

    # The site box, with options and a plain argument, without a display.
    box_err = os.path.join(work, "box.err")
    box = subprocess.Popen([prog, "beliebig", "--ohne-fenster", "--standort=S", "--empfaenger", "Haus-A"],
                           cwd=work, env=environment(False), stderr=open(box_err, "w"))
    procs.append(box)
    if wait_for(lambda: "kein Empfänger gefunden" in open(box_err, encoding="utf-8").read(), "the site box"):
        box.send_signal(signal.SIGTERM)
        if box.wait(timeout=60) != 0:
            fail(f"the site box's exit status {box.returncode}")
        print("site box: started with options, ended by SIGTERM: 0")
finally:
    for p in procs:
        if p.poll() is None:
            p.kill()
            p.wait()
    if failures:
        for name in ("fenster.err", "box.err"):
            path = os.path.join(work, name)
            if os.path.exists(path):
                print(f"--- {name}\n" + open(path, errors="replace").read()[-3000:])
    shutil.rmtree(work, ignore_errors=True)
sys.exit(1 if failures else 0)
