#!/usr/bin/env python3
"""Home Assistant's rules for MQTT device discovery, as its documentation
states them, checked on the messages in the file named first: lines of
"<topic>\\t<payload>", the participants' rows among them (their topics end in
/teilnehmer/<Adresse>), the telegrams too (/telegramm). Each entity's
value_template is rendered with Jinja2 (what Home Assistant's templates are)
against the row or telegram it reads. Prints what breaks a rule; exit 1 then."""
import datetime
import json
import re
import sys

import jinja2

TOPIC = re.compile(r"^homeassistant/device/([a-zA-Z0-9_-]+)/config$")
# The device classes of each platform we may use, and what their state must be.
KLASSEN = {"binary_sensor": {"battery", "connectivity", "problem"}, "sensor": {"timestamp"}, "event": set()}
PLATTFORM_KEYS = ("platform", "p")

fehler = []
zeilen = {}
telegramme = []
configs = {}
for zeile in open(sys.argv[1], encoding="utf-8"):
    thema, _, nutzlast = zeile.rstrip("\n").partition("\t")
    if thema.startswith("homeassistant/"):
        configs[thema] = nutzlast
    elif "/teilnehmer/" in thema:
        zeilen[thema] = json.loads(nutzlast)
    elif thema.endswith("/telegramm"):
        telegramme.append((thema, json.loads(nutzlast)))

umgebung = jinja2.Environment()
umgebung.filters["tojson"] = lambda v: json.dumps(v, ensure_ascii=False)


def render(vorlage, wert):
    return umgebung.from_string(vorlage).render(value_json=wert, value=json.dumps(wert))


eindeutig = {}
geraete = set()
via = []
for thema, nutzlast in configs.items():
    if not TOPIC.match(thema):
        fehler.append(f"{thema}: not homeassistant/device/<id>/config with id [a-zA-Z0-9_-]")
        continue
    if nutzlast == "":
        continue
    c = json.loads(nutzlast)
    dev, o, cmps = c.get("device", c.get("dev")), c.get("origin", c.get("o")), c.get("components", c.get("cmps"))
    if not isinstance(dev, dict) or not dev.get("identifiers", dev.get("ids")):
        fehler.append(f"{thema}: no device with identifiers")
        continue
    if not isinstance(o, dict) or not o.get("name"):
        fehler.append(f"{thema}: no origin with a name")
    if not isinstance(cmps, dict) or not cmps:
        fehler.append(f"{thema}: no components")
        continue
    ids = dev.get("identifiers", dev.get("ids"))
    geraete.update(ids)
    if "via_device" in dev:
        via.append((thema, dev["via_device"]))
    if c.get("availability_topic") and not c["availability_topic"].endswith("/status"):
        fehler.append(f"{thema}: availability is not a status topic")
    for oid, k in cmps.items():
        if not re.fullmatch(r"[a-zA-Z0-9_-]+", oid):
            fehler.append(f"{thema}: component id {oid!r}")
        p = next((k[x] for x in PLATTFORM_KEYS if x in k), None)
        uid = k.get("unique_id", k.get("uniq_id"))
        if p not in KLASSEN or not uid:
            fehler.append(f"{thema}/{oid}: platform {p!r}, unique_id {uid!r}")
            continue
        if uid in eindeutig:
            fehler.append(f"{thema}/{oid}: unique_id {uid} also in {eindeutig[uid]}")
        eindeutig[uid] = f"{thema}/{oid}"
        klasse = k.get("device_class")
        print(f"{thema}/{oid} platform {p}")
        if klasse is not None and klasse not in KLASSEN[p]:
            fehler.append(f"{thema}/{oid}: device class {klasse} of {p}")
        if "unit_of_measurement" in k:
            fehler.append(f"{thema}/{oid}: a unit for a value without one")
        quelle = k.get("state_topic", c.get("state_topic"))
        vorlage = k.get("value_template")
        if not quelle or not vorlage:
            continue
        if p == "event":
            if not k.get("event_types"):
                fehler.append(f"{thema}/{oid}: an event without event_types")
            for t_thema, t in telegramme:
                if t_thema != quelle:
                    continue
                aus = render(vorlage, t).strip()
                if aus:
                    e = json.loads(aus)
                    if e.get("event_type") not in k["event_types"]:
                        fehler.append(f"{thema}/{oid}: event {aus}")
                    print(f"{thema}/{oid} = {aus}")
            continue
        if quelle not in zeilen:
            fehler.append(f"{thema}/{oid}: reads {quelle}, which holds no row")
            continue
        aus = render(vorlage, zeilen[quelle]).strip()
        if p == "binary_sensor" and aus not in (k.get("payload_on", "ON"), k.get("payload_off", "OFF")):
            fehler.append(f"{thema}/{oid}: {aus!r} is neither on nor off")
        if klasse == "timestamp" and aus != "None":
            try:
                if datetime.datetime.fromisoformat(aus).tzinfo is None:
                    fehler.append(f"{thema}/{oid}: {aus} without an offset")
            except ValueError:
                fehler.append(f"{thema}/{oid}: {aus!r} is not ISO 8601")
        if p == "sensor" and klasse is None and aus != "None" and not aus.isdigit():
            fehler.append(f"{thema}/{oid}: {aus!r} is not a number")
        print(f"{thema}/{oid} = {aus}")
for thema, v in via:
    if v not in geraete:
        fehler.append(f"{thema}: via_device {v} is no device")
for f in fehler:
    print("FEHLER", f)
sys.exit(1 if fehler else 0)
