#!/usr/bin/env python3
"""Runs Datei > Öffnen or Datei > Speichern in the main window of the program
with process id PID from the keyboard, as a user would, and answers the file
dialog with PATH. Returns once the dialog is gone; the file may still be in
the making. Needs xdotool and a display.

Usage: datei_menu.py PID oeffnen|speichern PATH"""
import os
import re
import subprocess
import sys
import time
# Menu entry (Downs from the opened menu) and the dialog's title.
ENTRIES = {"oeffnen": (1, "Choose a file"), "speichern": (2, "Speichern unter...")}


def titel(pid):
    """The main window's title, from the header generated beside the program."""
    build = os.path.dirname(os.readlink("/proc/%d/exe" % pid))
    with open(os.path.join(build, "generated", "app", "version.h")) as f:
        return re.search(r'^#define ZEV_TITEL "(.*)"$', f.read(), re.M).group(1)


def window(pid, title):
    """The shown window of that process with exactly this title, or None."""
    out = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name",
                          "^%s$" % re.escape(title)], capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def wait(cond, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        result = cond()
        if result:
            return result
        time.sleep(0.05)
    return None


def xdo(*args):
    subprocess.run(["xdotool", *args], check=True)


def main():
    if len(sys.argv) != 4 or sys.argv[2] not in ENTRIES:
        sys.exit(__doc__)
    pid, (downs, dialog_title), path = int(sys.argv[1]), ENTRIES[sys.argv[2]], sys.argv[3]
    title = titel(pid)
    main_window = wait(lambda: window(pid, title), 30)
    if not main_window:
        sys.exit("datei_menu.py: no window %r of process %d" % (title, pid))
    # A busy program may miss keys sent before its menu is open: try again.
    dialog = None
    for _ in range(3):
        xdo("windowfocus", "--sync", main_window)
        xdo("key", "F10")
        time.sleep(0.5)
        xdo("key", *(["Down"] * downs), "Return")
        dialog = wait(lambda: window(pid, dialog_title), 10)
        if dialog:
            break
        xdo("key", "Escape", "Escape")
    if not dialog:
        sys.exit("datei_menu.py: the dialog %r did not open" % dialog_title)
    beantworten(pid, dialog, dialog_title, path)


def beantworten(pid, dialog, dialog_title, path):
    """Chooses PATH in the file dialog DIALOG and waits until it is gone."""
    xdo("windowfocus", "--sync", dialog)
    xdo("key", "ctrl+a")
    xdo("type", "--delay", "5", path)
    # The path's completion may swallow the first Return.
    for _ in range(3):
        time.sleep(0.5)
        xdo("key", "--window", dialog, "Return")
        if wait(lambda: not window(pid, dialog_title), 3):
            return
    # The dialog goes once the program has handled the choice, which for a big
    # log may take a while.
    if not wait(lambda: not window(pid, dialog_title), 600):
        sys.exit("datei_menu.py: the dialog %r did not close" % dialog_title)


if __name__ == "__main__":
    main()
