#!/usr/bin/env python3
"""The README names the library versions the Windows build is made with; the
build script is where they are set. Every version the README gives for one of
them must be the script's, so a version bump cannot leave the README behind."""
import re
import sys

skript, readme = sys.argv[1], sys.argv[2]
gesetzt = dict(re.findall(r"^ZEV_([A-Z]+)_VERSION=(\S+)$", open(skript, encoding="utf-8").read(), re.M))
text = open(readme, encoding="utf-8").read()
# How the README names each library the script builds.
namen = {"WX": "wxWidgets", "HIDAPI": "hidapi", "XLSXWRITER": "libxlsxwriter", "MOSQUITTO": "libmosquitto", "SQLITE": "SQLite"}

fehler = []
if set(gesetzt) != set(namen):
    fehler.append(f"the script sets versions for {sorted(gesetzt)}, the test knows {sorted(namen)}")
for schluessel, name in namen.items():
    version = gesetzt.get(schluessel)
    genannt = re.findall(re.escape(name) + r" (\d+\.\d+\.\d+)", text)
    if not genannt:
        fehler.append(f"the README gives no version of {name} (the script builds {version})")
    for v in genannt:
        if v != version:
            fehler.append(f"the README says {name} {v}, the script builds {version}")
if fehler:
    sys.exit("\n".join(fehler))
print("README and build script agree:", ", ".join(f"{namen[k]} {v}" for k, v in sorted(gesetzt.items())))
