#!/usr/bin/env python3
"""Reads an exported overview with readers the program did not write and
prints one line per row, each field as a letter and the hex of its UTF-8, so
that the test compares bytes exactly.
  export_lesen.py csv FILE    Python's csv module, ';' as the separator: x<hex>
  export_lesen.py xlsx FILE   openpyxl; per sheet a line "x<hex of name>", then
                              its rows: s<hex> text, n<hex> number, d<hex> date
                              and time (ISO), e empty; behind the cells the
                              first cell's font as f<hex of "colour bold">;
                              last per sheet the frozen cell, the filter's
                              range and the number format of dates.
"""
import csv
import datetime
import sys


def feld(art, text):
    return art + str(text).encode("utf-8").hex()


def csv_lesen(pfad):
    with open(pfad, encoding="utf-8-sig", newline="") as f:
        for zeile in csv.reader(f, delimiter=";"):
            print(" ".join(feld("x", z) for z in zeile))


def zelle(z):
    v = z.value
    if v is None:
        return "e"
    if isinstance(v, datetime.datetime):
        return feld("d", v.isoformat(" "))
    if isinstance(v, (int, float)):
        return feld("n", int(v) if float(v).is_integer() else v)
    return feld("s", v)


def xlsx_lesen(pfad):
    import openpyxl
    mappe = openpyxl.load_workbook(pfad)
    for blatt in mappe.worksheets:
        print(feld("x", blatt.title))
        formate = set()
        for zeile in blatt.iter_rows():
            farbe = getattr(zeile[0].font.color, "rgb", None)
            farbe = farbe if isinstance(farbe, str) else "-"  # none, or the theme's
            schrift = f"{farbe} {'bold' if zeile[0].font.b else '-'}"
            print(" ".join([zelle(z) for z in zeile] + [feld("f", schrift)]))
            formate |= {z.number_format for z in zeile if isinstance(z.value, datetime.datetime)}
        print(" ".join([feld("x", blatt.freeze_panes or "-"), feld("x", blatt.auto_filter.ref or "-"),
                        feld("x", ",".join(sorted(formate)) or "-")]))


if __name__ == "__main__":
    {"csv": csv_lesen, "xlsx": xlsx_lesen}[sys.argv[1]](sys.argv[2])
