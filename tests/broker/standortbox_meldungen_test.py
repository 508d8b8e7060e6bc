#!/usr/bin/env python3
"""What the site box (--ohne-fenster) tells on stderr, read from a real run
with the simulated receiver, Debian's mosquitto and a followed receiver
published by mosquitto_pub: the directory read, the receiver not there, found,
lost and found again, the broker's state, and the line of each minute with
the telegrams of that minute and the participants overdue, weak or flagged,
named (control characters shown as '?', long names cut) and at most ten of
each.

The program's wall clock runs ten times faster under Debian's libfaketime
(its monotonic clock is left alone, so its paces and waits keep their real
length): a minute passes in six seconds, and two alive messages half a second
apart teach a period of about five seconds, overdue some seconds later.

    standortbox_meldungen_test.py BUILD_DIR
"""
import datetime
import json
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from helfer import Lauf, broker_starten, free_port, simulator_answers  # noqa: E402

FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
build = os.path.abspath(sys.argv[1])
lauf = Lauf("zev_standortbox_")
work, fail, wait_for = lauf.work, lauf.fail, lauf.wait_for
if not os.path.exists(FAKETIME):
    print("libfaketime is not installed")
    sys.exit(77)


def eintrag(name, adresse):
    b = adresse.to_bytes(4, "little")
    return b"Eintrag: " + name + b"\t" + b" ".join(b"%03d" % x for x in b) + b" 127\r\n"


# Twelve buttons that will be overdue, the first named with an escape sequence, the second with
# a byte that is a C1 control in UTF-8 (an OSC to some terminals) and longer than a line names.
knoepfe = [(b"Zimmer \x1b[31mrot", 5000), (b"Zimmer \x9d" + b"\xc4" * 21, 5001)] + \
    [(b"Zimmer %d" % i, 5000 + i) for i in range(2, 12)]
with open(os.path.join(work, "konfig.vlk"), "wb") as f:
    for name, adresse in knoepfe + [(b"Zimmer Bad", 6000), (b"Zentrale", 7000)]:
        f.write(eintrag(name, adresse))


def telegramm(adresse, rufart=1, status=1, signal_=50):
    b = adresse.to_bytes(4, "little")
    return "RX;%03d;%03d;%s;%03d" % (signal_, rufart, ";".join("%03d" % x for x in b), status)


with lauf:
    port = free_port()
    conf = os.path.join(work, "m.conf")
    with open(conf, "w") as f:
        f.write(f"listener {port} 127.0.0.1\nallow_anonymous true\nuser root\n")
    broker_starten(lauf, conf, port, os.path.join(work, "broker.log"))

    sock = os.path.join(work, "sim.sock")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "ZEV_NO_JOURNAL",
                                                            "HIDSIM_START")}
    env.update(HIDSIM_SOCKET=sock, XDG_DATA_HOME=os.path.join(work, "daten"), FAKETIME="+0 x10",
               FAKETIME_DONT_FAKE_MONOTONIC="1", LD_PRELOAD=FAKETIME + ":" + os.path.join(build, "libhidsim.so"))
    err_path = os.path.join(work, "prog.err")
    prog = lauf.start([os.path.join(build, "zev-datalogger"), "--ohne-fenster", "--broker",
                       f"mqtt://127.0.0.1:{port}", "--standort", "S", "--empfaenger", "A", "--folgen", "B"],
                      cwd=work, env=env, stderr=open(err_path, "w"))

    def lines():
        return open(err_path, encoding="utf-8", errors="replace").read().splitlines()

    def said(pattern, times=1):
        return sum(1 for l in lines() if re.search(pattern, l)) >= times

    wait_for(lambda: simulator_answers(build, sock), "the simulator's socket")
    hidsim = [os.path.join(build, "hidsim"), "--socket", sock]

    def sim(*args):
        subprocess.run([*hidsim, *args], check=True, capture_output=True)

    # Every line is the program's own.
    wait_for(lambda: said(r"^zev-datalogger: Teilnehmerverzeichnis .*konfig\.vlk gelesen: 14 Einträge$"),
             "the directory read")
    wait_for(lambda: said(r"^zev-datalogger: kein Empfänger gefunden"), "no receiver at the start")
    wait_for(lambda: said(r"^zev-datalogger: 127\.0\.0\.1:%d: Broker verbunden$" % port), "the broker's state")
    sim("plug")
    wait_for(lambda: said(r"^zev-datalogger: Empfänger verbunden$"), "the receiver found")
    sim("unplug")
    wait_for(lambda: said(r"^zev-datalogger: Empfänger getrennt"), "the receiver lost")
    sim("plug")
    wait_for(lambda: said(r"^zev-datalogger: Empfänger verbunden$", 2), "the receiver found again")

    # Two alive messages of each button, some seconds apart on the program's clock.
    for runde in range(2):
        for _, adresse in knoepfe:
            sim("send", telegramm(adresse, rufart=160))
        if runde == 0:
            time.sleep(0.5)
    sim("send", telegramm(6000, status=129))
    sim("send", telegramm(318999, signal_=20))
    gesendet = 2 * len(knoepfe) + 2
    wait_for(lambda: '"reports_delivered":%d' % gesendet in subprocess.run(
        [*hidsim, "stats"], capture_output=True, text=True).stdout.replace(" ", ""), "the reports to be read")

    # Another receiver of the site hears a participant we do not, with a low battery.
    jetzt = datetime.datetime.now(datetime.timezone.utc).isoformat(timespec="milliseconds")
    gefolgt = {"zeit": jetzt, "nr": 1, "lauf": "b-1", "empfaenger": "B", "name": "Flur B", "adresse": 8000,
               "status": 129, "rufart": 1, "signal": 70}
    subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(port), "-q", "1", "-t", "zev/S/B/telegramm",
                    "-m", json.dumps(gefolgt)], check=True)

    def minute_lines():
        return [l for l in lines() if l.startswith("zev-datalogger: letzte Minute: ")]

    def complete():
        m = minute_lines()
        return m and "Lebendmeldung überfällig (12)" in m[-1] and "1 von gefolgten Empfängern" in "\n".join(m)

    wait_for(complete, "a minute's line naming the overdue buttons and the followed telegram")
    letzte = minute_lines()[-1]
    print(letzte)
    ueberfaellig = re.search(r"Lebendmeldung überfällig \(12\): (.*?) und 2 weitere( ·|$)", letzte)
    if not ueberfaellig:
        fail("overdue not named as expected: " + letzte)
    erwartet = ", ".join(["Zimmer ?[31mrot (5000)", "Zimmer ?" + "Ä" * 16 + "… (5001)"] +
                         ["Zimmer %d (%d)" % (i, 5000 + i) for i in range(2, 10)])
    if ueberfaellig.group(1) != erwartet:
        fail("the first ten overdue, in directory order: " + ueberfaellig.group(1))
    if "low batt (2): Zimmer Bad (6000), Flur B (8000)" not in letzte:
        fail("flagged, ours and the followed receiver's: " + letzte)
    if "schwaches Signal (1): unbekannt (318999)" not in letzte:
        fail("weak: " + letzte)
    # Every telegram counted once in the minute it came.
    gezaehlt = sum(int(re.match(r"zev-datalogger: letzte Minute: (\d+) Telegramm", l).group(1))
                   for l in minute_lines())
    if gezaehlt != gesendet:
        fail(f"{gezaehlt} telegrams in the minutes' lines, {gesendet} sent")
    # The directory keeps the names as they are; no line writes their control characters.
    if any(re.search("[\x00-\x1f\x7f-\x9f]", l) for l in lines()):
        fail("a control character reached stderr")

    prog.send_signal(signal.SIGTERM)
    if prog.wait(timeout=30) != 0:
        fail(f"exit status {prog.returncode}")
    fremd = [l for l in lines() if not l.startswith("zev-datalogger: ")]
    if fremd:
        fail("lines not the program's own: %r" % fremd)
    print("directory, receiver found/lost/found, broker, minutes: overdue, weak, flagged, followed")
