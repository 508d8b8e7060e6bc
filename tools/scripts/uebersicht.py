#!/usr/bin/env python3
"""Drives the participant overview of the program with process id PID from
the keyboard and the mouse, as a user would. Needs xdotool and a display.

  uebersicht.py PID oeffnen          Ctrl+T in the main window; returns once the overview shows
  uebersicht.py PID sortieren SPALTE a click on the header of column SPALTE (0 = Name); returns
                                     once the header shows the sort arrow there
  uebersicht.py PID speichern PATH   Ctrl+S in the overview, the dialog answered with PATH
  uebersicht.py PID verlauf ZEILE    Home, Down ZEILE times and Enter in the overview's list;
                                     returns once another history window shows
  uebersicht.py PID aufnehmen ZEILE NAME
                                     Home, Down ZEILE times and Ctrl+N in the overview's list,
                                     NAME typed into the dialog and Enter; returns once it is gone"""
import ctypes
import ctypes.util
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
# The columns' widths in pixels.
WIDTHS = [200, 90, 95, 140, 140, 70, 80, 80, 170]

x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XDefaultScreen.argtypes = [ctypes.c_void_p]
x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
Z_PIXMAP = 2


def pixels(win, x, y, w, h):
    """The screen's pixels of the window's rectangle (window coordinates), as
    rows of values; what lies beyond the screen is left out."""
    geo = dict(line.split("=") for line in
               subprocess.run(["xdotool", "getwindowgeometry", "--shell", win], capture_output=True, text=True,
                              check=True).stdout.split())
    dpy = x11.XOpenDisplay(None)
    if not dpy:
        sys.exit("uebersicht.py: cannot open the display")
    try:
        screen = x11.XDefaultScreen(dpy)
        left, top = int(geo["X"]) + x, int(geo["Y"]) + y
        w = min(w, x11.XDisplayWidth(dpy, screen) - left)
        h = min(h, x11.XDisplayHeight(dpy, screen) - top)
        if left < 0 or top < 0 or w <= 0 or h <= 0:
            sys.exit("uebersicht.py: the overview's list is not on the screen")
        # Not freed (XDestroyImage is a macro): a few small images in a short process.
        image = x11.XGetImage(dpy, x11.XDefaultRootWindow(dpy), left, top, w, h, 0xFFFFFFFF, Z_PIXMAP)
        return [[x11.XGetPixel(image, i, j) for i in range(w)] for j in range(h)]
    finally:
        x11.XCloseDisplay(dpy)


def header(win):
    """The top and bottom of the list's header in the overview, or None while
    there is none, found in the window's left edge: the window's background
    down to the list (the summary line above it keeps a margin there, however
    many lines it wraps to), then the header's own colour down to its bottom
    line."""
    column = [row[0] for row in pixels(win, 2, 0, 1, 400)]
    top = next((y for y, p in enumerate(column) if p != column[0]), None)
    if top is None:
        return None
    bottom = next((y for y in range(top + 1, len(column)) if column[y] != column[top]), None)
    return (top, bottom) if bottom is not None and bottom - top >= 8 else None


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
        left = sum(WIDTHS[:column])
        # The mouse stays off the header while it is looked at, so that only
        # the sort arrow can change its pixels. One click: a second would turn
        # the order round.
        xdo("mousemove", "--window", win, "1", "1")
        found = wait(lambda: header(win), 60)
        if not found:
            sys.exit("uebersicht.py: no list with a header found in the overview's left edge")
        top, bottom = found
        before = pixels(win, left, top, WIDTHS[column], bottom - top)
        xdo("mousemove", "--window", win, str(left + WIDTHS[column] // 2), str((top + bottom) // 2))
        xdo("click", "1")
        xdo("mousemove", "--window", win, "1", "1")
        if not wait(lambda: pixels(win, left, top, WIDTHS[column], bottom - top) != before, 120):
            sys.exit("uebersicht.py: a click on the header of column %d (y %d to %d) showed no sort arrow"
                     % (column, top, bottom))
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
