#!/usr/bin/env python3
"""Reads an exported overview with readers the program did not write and
prints one line per row, each field as x<hex of its UTF-8>, so that the test
compares bytes exactly.
  export_lesen.py csv FILE    Python's csv module, ';' as the separator
"""
import csv
import sys


def feld(text):
    return "x" + text.encode("utf-8").hex()


def csv_lesen(pfad):
    with open(pfad, encoding="utf-8-sig", newline="") as f:
        for zeile in csv.reader(f, delimiter=";"):
            print(" ".join(feld(z) for z in zeile))


if __name__ == "__main__":
    {"csv": csv_lesen}[sys.argv[1]](sys.argv[2])
