#!/usr/bin/env python3
"""Delivery to Debian's mosquitto when the outbox is not what a clean run
leaves: the site box (--ohne-fenster) with the simulated receiver, read back
by mosquitto_sub.

- An earlier run's outbox that ends in a torn line (a run killed while
  writing it) is sent up to that line, and the runs after it are sent too.
- A full data disk during an outage: once space is freed and the broker is
  back, the later telegrams of that run and of the next run are published.
- Retention at start keeps a run whose outbox was never sent, and counts the
  outboxes in the disk budget.
- A site box with a broker but no journal refuses to start (exit status 2).
- Two site boxes started in the same second: the key subscribers drop
  duplicates by (receiver, run, number) never joins telegrams of the two.
- A second program with the same Standort and Empfänger leaves the client id
  to the first and says so, instead of throwing it out again and again.

    zustellung_test.py BUILD_DIR [CASE...]    (the cases by name; all when none)
"""
import glob
import json
import os
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from helfer import Lauf, broker_starten, free_port, receiver_open, retained, stop  # noqa: E402

build = os.path.abspath(sys.argv[1])
lauf = Lauf("zev_zustellung_")
work, fail, wait_for = lauf.work, lauf.fail, lauf.wait_for
port = free_port()
broker_log = os.path.join(work, "broker.log")


def broker_start():
    conf = os.path.join(work, "m.conf")
    with open(conf, "w") as f:
        # Persistence keeps the subscribers' sessions and queued messages across a restart.
        f.write(f"listener {port} 127.0.0.1\nallow_anonymous true\nuser root\n"
                f"persistence true\npersistence_location {work}/\n")
    return broker_starten(lauf, conf, port, broker_log)


class Abo:
    """mosquitto_sub on the telegrams of one Standort: the messages as JSON, with their receiver's topic level."""

    def __init__(self, standort):
        self.pfad = os.path.join(work, f"sub_{standort}.txt")
        lauf.start(["stdbuf", "-oL", "mosquitto_sub", "-p", str(port), "-q", "1", "-c", "-i", f"abo-{standort}",
                    "-v", "-t", f"zev/{standort}/+/telegramm"], stdout=open(self.pfad, "w"),
                   stderr=subprocess.DEVNULL)
        # Subscribed once a probe published after it arrives.
        probe = f"zev/{standort}/probe/telegramm"
        wait_for(lambda: subprocess.run(["mosquitto_pub", "-p", str(port), "-q", "1", "-t", probe, "-m", "{}"],
                                        capture_output=True).returncode == 0 and "probe" in open(self.pfad).read(),
                 "the subscription")

    def nachrichten(self):
        out = []
        for zeile in open(self.pfad, encoding="utf-8").read().splitlines():
            # Receiver names may hold spaces: the topic ends at its last level.
            thema, _, text = zeile.partition("/telegramm ")
            if not thema.endswith("/probe") and text:
                out.append((thema.split("/")[2], json.loads(text)))
        return out


class Programm:
    """One site box run; `vor` comes before the program (nsenter into a mount namespace)."""

    def __init__(self, name, daten, standort, empfaenger, env=None, vor=()):
        self.sock = os.path.join(work, f"{name}.sock")
        self.err = os.path.join(work, f"{name}.err")
        self.daten = daten
        penv = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "ZEV_NO_JOURNAL")}
        penv.update(HIDSIM_SOCKET=self.sock, HIDSIM_START="plugged", XDG_DATA_HOME=daten, ZEV_BROKER_PASSWORD="")
        penv.update(env or {})
        # Preloaded by env, after `vor`: nsenter cannot enter a namespace with the simulator's thread running.
        self.p = lauf.start([*vor, "env", "LD_PRELOAD=" + os.path.join(build, "libhidsim.so"),
                             os.path.join(build, "zev-datalogger"), "--ohne-fenster", "--broker",
                             f"mqtt://127.0.0.1:{port}", "--standort", standort, "--empfaenger", empfaenger],
                            cwd=work, env=penv, stderr=open(self.err, "w"))
        self.gesendet = 0

    def bereit(self):
        wait_for(lambda: os.path.exists(self.sock) and receiver_open(build, self.sock),
                 "the program to open the receiver of " + self.sock)
        return self

    def senden(self, erste, letzte):
        """Telegrams with the addresses erste..letzte; waits until the program has read them."""
        s = socket.socket(socket.AF_UNIX)
        s.connect(self.sock)
        r = s.makefile("rb")
        for i in range(erste, letzte + 1):
            s.sendall(f"send RX;050;001;{i & 255:03};{(i >> 8) & 255:03};000;000;001\n".encode())
            r.readline()
            # 200 a second, far below what the program reads: the receiver's queue of 63 never fills.
            time.sleep(0.005)
        self.gesendet += letzte - erste + 1

        def gelesen():
            s.sendall(b"stats\n")
            st = json.loads(r.readline().decode())
            if int(st["reports_dropped"]):
                fail(f"the simulator dropped {st['reports_dropped']} reports: the machine is too busy")
            return int(st["reports_delivered"]) >= self.gesendet

        wait_for(gelesen, "the program to read the reports")
        s.close()

    def stderr(self):
        return open(self.err, errors="replace").read()


def journal_ordner(daten):
    return os.path.join(daten, "zev-datalogger", "journal")


def zeile(nr, adresse, lauf_name):
    """An outbox line as earlier versions wrote it (no receiver, the run as in its journal's name)."""
    return (f'T{{"zeit":"2026-12-01T10:00:00.000+01:00","nr":{nr},"lauf":"{lauf_name}","name":"unbekannt",'
            f'"adresse":{adresse},"status":1,"rufart":1,"rufart_text":"Taster REQ","signal":50,"low_batt":false,'
            f'"pilotton_ausfall":false,"k":false,"por":false,"lebendmeldung":false}}\r\n')


def fruehere_laeufe(ordner, laeufe):
    """Earlier runs: (name, number of whole lines, bytes after them, bytes acknowledged or None, age in days)."""
    os.makedirs(ordner, exist_ok=True)
    for name, zeilen, rest, gesendet, tage in laeufe:
        stamm = os.path.join(ordner, "ZEV_journal_" + name)
        with open(stamm + ".csv", "w") as f:
            f.write("verbunden;;;\r\n")
        with open(stamm + ".mqtt", "w", newline="") as f:
            f.write("".join(zeile(n, 1000 + n, name) for n in range(1, zeilen + 1)) + rest)
        if gesendet is not None:
            with open(stamm + ".gesendet", "w") as f:
                f.write(f"{gesendet if gesendet >= 0 else os.path.getsize(stamm + '.mqtt')}\n")
        alt = time.time() - tage * 86400
        for endung in (".csv", ".mqtt", ".gesendet"):
            if os.path.exists(stamm + endung):
                os.utime(stamm + endung, (alt, alt))


def laeufe_am_abo(abo):
    """(run, numbers) in the order the runs arrived, duplicates dropped."""
    folge, gesehen = [], set()
    for empf, m in abo.nachrichten():
        schluessel = (m.get("empfaenger", empf), m["lauf"], m["nr"])
        if schluessel in gesehen:
            continue
        gesehen.add(schluessel)
        if not folge or folge[-1][0] != m["lauf"]:
            folge.append((m["lauf"], []))
        folge[-1][1].append(m["nr"])
    return folge


def zerrissene_zeile():
    daten = os.path.join(work, "zerrissen")
    # The first run was killed in the middle of its fourth line; the second ended cleanly.
    fruehere_laeufe(journal_ordner(daten), [("2026_12_01_100000", 3, 'T{"zeit":"2026-12-01T10:00:01', None, 1),
                                            ("2026_12_02_100000", 2, "", None, 1)])
    abo = Abo("Zerrissen")
    prog = Programm("zerrissen", daten, "Zerrissen", "rx").bereit()
    prog.senden(1, 5)
    wait_for(lambda: len(laeufe_am_abo(abo)) >= 3 and len(laeufe_am_abo(abo)[2][1]) >= 5,
             "the earlier runs and this run's 5 telegrams")
    stop(prog.p)
    folge = laeufe_am_abo(abo)
    if [(l, n) for l, n in folge[:2]] != [("2026_12_01_100000", [1, 2, 3]), ("2026_12_02_100000", [1, 2])] \
            or folge[2][1] != [1, 2, 3, 4, 5] or len(folge) != 3:
        fail(f"runs at the subscriber: {folge}")
    if "keine ganze Zeile" not in prog.stderr():
        fail("the dropped line is not said")
    print("torn last line: dropped and said; the runs after it sent, old lines as they were")


def volle_platte():
    daten = os.path.join(work, "voll")
    os.makedirs(daten)
    # A small disk of its own for the data folder, alive while the holder sleeps.
    halter = lauf.start(["unshare", "-m", "--propagation", "private", "sh", "-c",
                         f"mount -t tmpfs -o size=4m tmpfs '{daten}' && touch '{daten}/.bereit' && exec sleep 600"])
    sicht = f"/proc/{halter.pid}/root{daten}"
    wait_for(lambda: os.path.exists(sicht + "/.bereit"), "the small disk")
    vor = ["nsenter", "-t", str(halter.pid), "-m", "--"]
    abo = Abo("Voll")
    stop([p for p in lauf.procs if p.args[0] == "mosquitto" and p.poll() is None][-1])
    prog = Programm("voll1", daten, "Voll", "rx", vor=vor).bereit()
    prog.senden(1, 20)
    ausgang = lambda: glob.glob(journal_ordner(sicht) + "/*.mqtt")  # noqa: E731
    wait_for(lambda: ausgang() and open(ausgang()[0]).read().count("\n") >= 20, "20 lines in the outbox")
    # The disk fills up during the outage.
    with open(sicht + "/fueller", "wb") as f:
        try:
            while True:
                f.write(b"\0" * 65536)
                f.flush()
        except OSError:
            pass
    # Enough to need new pages of the disk for the journal and the outbox alike.
    prog.senden(21, 120)
    wait_for(lambda: "nicht schreiben" in prog.stderr(), "the full disk to be said")
    os.unlink(sicht + "/fueller")
    prog.senden(121, 150)
    broker_start()
    adressen = lambda: [m["adresse"] for _, m in abo.nachrichten()]  # noqa: E731
    wait_for(lambda: set(range(121, 151)) <= set(adressen()), "the telegrams written after space was freed")
    stop(prog.p)
    if not set(range(1, 21)) <= set(adressen()):
        fail("the telegrams before the disk was full are missing")
    if "wird wieder geschrieben" not in prog.stderr():
        fail(f"the recovery is not said: {prog.stderr()}")
    zweiter = Programm("voll2", daten, "Voll", "rx", vor=vor).bereit()
    zweiter.senden(151, 160)
    wait_for(lambda: set(range(151, 161)) <= set(adressen()), "the next run's telegrams")
    stop(zweiter.p)
    halter.kill()
    print(f"full disk: {len(set(adressen()) & set(range(21, 121)))} of the 100 telegrams while full published, "
          "all before and after it, and the next run's")


def aufbewahrung():
    daten = os.path.join(work, "alt")
    ordner = journal_ordner(daten)
    mb = 1024 * 1024
    # (name, age in days, bytes of the outbox beyond its lines, acknowledged, kept). The newest five
    # runs and those of the last 7 days stay whatever they hold; the older ones go when older than
    # 30 days or beyond 200 MB with their outboxes, unless their outbox was never sent.
    faelle = [
        ("2026_10_01_000000", 40, 0, True, False),   # old and sent: removed
        ("2026_10_02_000000", 40, 0, False, True),   # old, never sent: kept, and sent now
        ("2026_10_03_000000", 40, 0, False, True),
        ("2026_10_04_000000", 40, 0, False, True),
        ("2026_11_01_000000", 10, 0, True, False),   # sent, beyond 200 MB counting the outboxes: removed
        ("2026_11_02_000000", 10, 0, False, True),   # the same, never sent: kept
        ("2026_11_03_000000", 9, 50 * mb, True, True),   # the newest five
        ("2026_11_04_000000", 9, 50 * mb, True, True),
        ("2026_11_05_000000", 9, 50 * mb, True, True),
        ("2026_11_06_000000", 9, 50 * mb, True, True),
        ("2026_11_07_000000", 9, 50 * mb, True, True),
    ]
    fruehere_laeufe(ordner, [(n, 2, "", -1 if s else None, t) for n, t, _, s, _ in faelle])
    for name, tage, gross, _, _ in faelle:
        if gross:
            # Sparse: counted at its size, costing the disk nothing.
            with open(os.path.join(ordner, f"ZEV_journal_{name}.mqtt"), "r+b") as f:
                f.truncate(gross)
            with open(os.path.join(ordner, f"ZEV_journal_{name}.gesendet"), "w") as f:
                f.write(f"{gross}\n")
            alt = time.time() - tage * 86400
            for endung in (".mqtt", ".gesendet"):
                os.utime(os.path.join(ordner, f"ZEV_journal_{name}{endung}"), (alt, alt))
    abo = Abo("Alt")
    prog = Programm("alt", daten, "Alt", "rx").bereit()
    ungesendet = [n for n, _, _, s, _ in faelle if not s]
    wait_for(lambda: {l for l, _ in laeufe_am_abo(abo)} >= set(ungesendet), "the unsent runs at the subscriber")
    stop(prog.p)
    falsch = []
    for name, _, _, gesendet, bleibt in faelle:
        da = {e for e in (".csv", ".mqtt", ".gesendet") if os.path.exists(os.path.join(ordner, f"ZEV_journal_{name}{e}"))}
        # An unsent run's pointer comes once it is sent.
        soll = {".csv", ".mqtt", ".gesendet"} if bleibt else set()
        if da != soll and not (bleibt and not gesendet and da == {".csv", ".mqtt"}):
            falsch.append((name, sorted(da)))
    if falsch:
        fail(f"retention: {falsch}")
    print(f"retention: {len(ungesendet)} unsent runs kept and sent; sent ones removed by age and by the "
          "budget counting their outboxes")


def ohne_journal():
    prog = Programm("ohne", os.path.join(work, "ohne"), "Ohne", "rx", env={"ZEV_NO_JOURNAL": "1"})
    try:
        status = prog.p.wait(timeout=30)
    except subprocess.TimeoutExpired:
        prog.p.kill()
        fail("a site box without journal runs on and publishes nothing")
    if status != 2 or "ZEV_NO_JOURNAL" not in prog.stderr():
        fail(f"without journal: exit {status}, {prog.stderr()!r}")
    print("without journal: refused, exit status 2")


def zwei_boxen():
    # Two boxes started together, until both started in one second (their journals have one name).
    for versuch in range(10):
        standort = f"Anlage{versuch}"
        abo = Abo(standort)
        boxen = [Programm(f"box{i}_{versuch}", os.path.join(work, f"box{i}_{versuch}"), standort, f"Haus {i}")
                 for i in (1, 2)]
        journale = lambda: [glob.glob(journal_ordner(b.daten) + "/*.csv") for b in boxen]  # noqa: E731
        wait_for(lambda: all(journale()), "both journals")
        if len({os.path.basename(j[0]) for j in journale()}) == 1:
            break
        for b in boxen:
            stop(b.p)
    else:
        fail("no two starts in one second")
    for b in boxen:
        b.bereit().senden(1, 50)
    wait_for(lambda: len(abo.nachrichten()) >= 100, "100 telegrams")
    for b in boxen:
        stop(b.p)
    nachrichten = abo.nachrichten()
    schluessel = {(m.get("empfaenger"), m["lauf"], m["nr"]) for _, m in nachrichten}
    if len(schluessel) != 100:
        fail(f"{len(schluessel)} distinct keys for 100 telegrams")
    if any(m.get("empfaenger") != empf for empf, m in nachrichten):
        fail("a telegram names another receiver than its topic")
    print(f"two site boxes in one second ({versuch + 1}. start): 100 telegrams, 100 keys")


def gleiche_client_id():
    abo = Abo("Doppelt")
    a = Programm("erster", os.path.join(work, "erster"), "Doppelt", "rx").bereit()
    wait_for(lambda: retained(port, "zev/Doppelt/rx/status") == "online", "the first program online")
    # The first has been connected for a while when the second comes: the
    # age of a connection (5 s) tells the holder from a newcomer.
    time.sleep(6)
    b = Programm("zweiter", os.path.join(work, "zweiter"), "Doppelt", "rx").bereit()
    wait_for(lambda: "belegt" in b.stderr(), "the second program to say that the client id is in use")
    rauswuerfe = open(broker_log).read().count("zev-Doppelt-rx already connected")
    # The first goes on publishing, the second holds back.
    a.senden(1, 10)
    b.senden(1, 10)
    wait_for(lambda: len(abo.nachrichten()) >= 10, "the first program's telegrams")
    # Let the first program's next look at its outbox pass: the second's telegrams would come with it.
    a.senden(11, 11)
    wait_for(lambda: any(m["adresse"] == 11 for _, m in abo.nachrichten()), "one more telegram")
    if "belegt" in a.stderr():
        fail("the first program gave way")
    if retained(port, "zev/Doppelt/rx/status") != "online":
        fail("the first program's status is not online")
    laeufe = {m["lauf"] for _, m in abo.nachrichten()}
    if len(laeufe) != 1:
        fail(f"runs published: {laeufe}")
    danach = open(broker_log).read().count("zev-Doppelt-rx already connected") - rauswuerfe
    if danach:
        fail(f"the broker closed one for the other {danach} times more after the second gave way")
    stop(b.p)
    stop(a.p)
    print(f"same client id: the second says so and holds back after {rauswuerfe} takeovers; the first publishes")


with lauf:
    broker_start()
    faelle = (zerrissene_zeile, volle_platte, aufbewahrung, ohne_journal, zwei_boxen, gleiche_client_id)
    for fall in faelle:
        if len(sys.argv) < 3 or fall.__name__ in sys.argv[2:]:
            fall()
