#!/usr/bin/env python3
"""Drives the participant overview of the program with process id PID from
the keyboard and the mouse, as a user would. Needs xdotool and a display.

  uebersicht.py PID oeffnen          Ctrl+T in the main window; returns once the overview shows
  uebersicht.py PID sortieren SPALTE a click on the header of column SPALTE (0 = Name)
  uebersicht.py PID speichern PATH   Ctrl+S in the overview, the dialog answered with PATH
  uebersicht.py PID verlauf ZEILE    Home, Down ZEILE times and Enter in the overview's list;
                                     returns once another history window shows
  uebersicht.py PID aufnehmen ZEILE NAME
                                     Home, Down ZEILE times and Ctrl+N in the overview's list,
                                     NAME typed into the dialog and Enter; returns once it is gone"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from datei_menu import beantworten, titel, wait, window, xdo  # noqa: E402

# A pattern: whatever bytes the umlaut takes in the window system's encoding.
OVERVIEW = "^Teilnehmer.*bersicht$"
DIALOG = "Speichern unter..."
HISTORY = "^Verlauf:"
NAMING = "Ins Verzeichnis aufnehmen"
# The columns' widths in pixels and where their headers are below the window's top.
WIDTHS = [200, 90, 95, 140, 140, 70, 80, 80, 170]
HEADER_Y = 42


def shown_overview(pid):
    out = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", OVERVIEW],
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def shown_histories(pid):
    return subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", HISTORY],
                          capture_output=True, text=True).stdout.split()


def overview(pid):
    found = wait(lambda: shown_overview(pid), 10)
    if not found:
        sys.exit("uebersicht.py: the overview of process %d is not open" % pid)
    return found


def main():
    if len(sys.argv) < 3 or sys.argv[2] not in ("oeffnen", "sortieren", "speichern", "verlauf", "aufnehmen") or \
            len(sys.argv) != {"oeffnen": 3, "aufnehmen": 5}.get(sys.argv[2], 4):
        sys.exit(__doc__)
    pid, command = int(sys.argv[1]), sys.argv[2]
    if command == "oeffnen":
        title = titel(pid)
        main_window = wait(lambda: window(pid, title), 30)
        if not main_window:
            sys.exit("uebersicht.py: no window %r of process %d" % (title, pid))
        # A busy program may miss the key: try again.
        for _ in range(3):
            xdo("windowfocus", "--sync", main_window)
            xdo("key", "ctrl+t")
            if wait(lambda: shown_overview(pid), 5):
                return
        sys.exit("uebersicht.py: Ctrl+T opened no overview")
    win = overview(pid)
    if command == "sortieren":
        column = int(sys.argv[3])
        x = sum(WIDTHS[:column]) + WIDTHS[column] // 2
        xdo("mousemove", "--window", win, str(x), str(HEADER_Y))
        xdo("click", "1")
        return
    if command == "verlauf":
        before = len(shown_histories(pid))
        # The list has the focus in the overview (the line above it takes none).
        for _ in range(3):
            xdo("windowfocus", "--sync", win)
            xdo("key", "Home", *["Down"] * int(sys.argv[3]), "Return")
            if wait(lambda: len(shown_histories(pid)) > before, 5):
                return
        sys.exit("uebersicht.py: Enter opened no history")
    if command == "aufnehmen":
        for _ in range(3):
            xdo("windowfocus", "--sync", win)
            xdo("key", "Home", *["Down"] * int(sys.argv[3]), "ctrl+n")
            dialog = wait(lambda: window(pid, NAMING), 5)
            if dialog:
                # The name field has the focus; Enter is the dialog's OK.
                xdo("windowfocus", "--sync", dialog)
                xdo("type", "--delay", "5", sys.argv[4])
                xdo("key", "Return")
                if not wait(lambda: not window(pid, NAMING), 10):
                    sys.exit("uebersicht.py: the dialog %r did not close" % NAMING)
                return
        sys.exit("uebersicht.py: Ctrl+N opened no dialog")
    for _ in range(3):
        xdo("windowfocus", "--sync", win)
        xdo("key", "ctrl+s")
        dialog = wait(lambda: window(pid, DIALOG), 5)
        if dialog:
            beantworten(pid, dialog, DIALOG, sys.argv[3])
            return
    sys.exit("uebersicht.py: Ctrl+S opened no dialog")


main()
