#!/usr/bin/env python3
"""Checks the shipped udev rule: one rule, only keys udev knows, matching the
receiver's hidraw node by vendor and product in udev's lower-case hex, and
granting access to the user at the seat."""
import re
import sys

KNOWN_MATCH = {"SUBSYSTEM", "KERNEL", "ATTRS{idVendor}", "ATTRS{idProduct}"}
KNOWN_ASSIGN = {"TAG", "GROUP", "MODE"}

path = sys.argv[1]
rules = [l.strip() for l in open(path, encoding="ascii") if l.strip() and not l.lstrip().startswith("#")]
assert len(rules) == 1, "exactly one rule expected, got %d" % len(rules)

pairs = re.findall(r'\s*([A-Za-z]+(?:\{[A-Za-z]+\})?)\s*(==|!=|\+=|:=|=)\s*"([^"]*)"\s*(?:,|$)', rules[0])
rebuilt = ", ".join('%s%s"%s"' % p for p in pairs)
assert rebuilt == rules[0], "rule does not parse as KEY OP \"VALUE\" pairs:\n%s\n%s" % (rules[0], rebuilt)

found = {}
for key, op, value in pairs:
    if op == "==":
        assert key in KNOWN_MATCH, "unknown match key " + key
    else:
        assert key in KNOWN_ASSIGN, "unknown assignment key " + key
    found[(key, op)] = value

assert found.get(("SUBSYSTEM", "==")) == "hidraw", "must match the hidraw subsystem"
assert found.get(("ATTRS{idVendor}", "==")) == "20a0", "vendor 0x20A0 in lower-case hex"
assert found.get(("ATTRS{idProduct}", "==")) == "4102", "product 0x4102"
assert found.get(("TAG", "+=")) == "uaccess", "the logged-in user gets access"
mode = found.get(("MODE", "="))
assert mode is None or re.fullmatch(r"0[0-7]{3}", mode) and not int(mode, 8) & 0o007, "no access for others"
name = path.rsplit("/", 1)[-1]
assert re.fullmatch(r"\d\d-.*\.rules", name) and name < "73-seat-late.rules", \
    "uaccess is applied by 73-seat-late.rules, so the file must sort before it"
print("udev rule ok")
