#!/usr/bin/python3
"""Messages per second one Debian mosquitto broker delivers, QoS 1, with the
payload of a telegram as the program publishes it. Starts its own broker on a
free loopback port; publishers are mosquitto_pub -l (one message a line),
subscribers mosquitto_sub -q 1, which stamp every message on arrival.

Cases: one publisher to one subscriber; ten publishers (a site's receivers)
to one subscriber; one publisher to ten subscribers (fan-out). For each: the
rate from the first to the last message a subscriber received, messages lost
or out of order (by the sequence number in the payload), and the broker's CPU
time per delivered message.

    bench/broker.py [MESSAGES]      (default 50000 delivered per case)

mosquitto_pub -l queues all its input at once and message ids have 16 bits,
so one publisher sends at most 60000 (beyond 65535 it loses messages).
"""
import json
import os
import pwd
import socket
import subprocess
import sys
import tempfile
import time

N = int(sys.argv[1]) if len(sys.argv) > 1 else 50000
TICK = os.sysconf("SC_CLK_TCK")


def telegram(nr):
    # The fields and sizes of one published telegram, with a typical name.
    return json.dumps({
        "zeit": "2026-12-16T00:56:02.123+01:00", "nr": nr, "lauf": "20261216T005431-4711",
        "name": "Haus B Zimmer 214 Bett 2", "adresse": 123456, "status": 1, "rufart": 5,
        "rufart_text": "Taster Lebendmeldung 20 Min", "signal": 187, "low_batt": False,
        "pilotton_ausfall": False, "k": False, "por": False, "lebendmeldung": True},
        ensure_ascii=False, separators=(",", ":"))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def wait_for(cond, seconds=30):
    end = time.time() + seconds
    while time.time() < end:
        if cond():
            return
        time.sleep(0.05)
    raise SystemExit("timed out")


def run_case(port, work, broker_pid, publishers, subscribers, messages):
    per_pub = messages // publishers
    assert per_pub <= 60000
    subs = []
    for i in range(subscribers):
        out = open(f"{work}/sub{i}.out", "w+b")
        # Line-buffered, so that its SUBACK shows before the first message is sent.
        p = subprocess.Popen(["stdbuf", "-oL", "mosquitto_sub", "-d", "-h", "127.0.0.1", "-p", str(port), "-q", "1",
                              "-t", "zev/bench/+/telegramm", "-C", str(per_pub * publishers),
                              "-F", "%U %t %p"], stdout=out, stderr=subprocess.STDOUT)
        subs.append((p, out))
    for p, out in subs:
        wait_for(lambda: b"SUBACK" in open(out.name, "rb").read())
    files = []
    for r in range(publishers):
        name = f"{work}/pub{r}.txt"
        with open(name, "w") as f:
            for nr in range(per_pub):
                f.write(telegram(nr) + "\n")
        files.append(name)
    cpu0 = cpu_seconds(broker_pid)
    start = time.time()
    pubs = [subprocess.Popen(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(port), "-q", "1", "-l",
                              "-t", f"zev/bench/empfaenger{r}/telegramm"], stdin=open(name, "rb"))
            for r, name in enumerate(files)]
    for p in pubs:
        p.wait()
    for p, _ in subs:
        try:
            p.wait(timeout=300)
        except subprocess.TimeoutExpired:
            p.kill()
    cpu = cpu_seconds(broker_pid) - cpu0
    rates, lost, disorder, first, final = [], 0, 0, [], []
    for _, out in subs:
        out.seek(0)
        stamps, last = [], {}
        for line in out.read().decode().splitlines():
            if not line[:1].isdigit():
                continue  # debug lines of mosquitto_sub
            stamp, topic, payload = line.split(" ", 2)
            nr = json.loads(payload)["nr"]
            if nr <= last.get(topic, -1):
                disorder += 1
            last[topic] = nr
            stamps.append(float(stamp))
        lost += per_pub * publishers - len(stamps)
        rates.append((len(stamps) - 1) / (stamps[-1] - stamps[0]))
        first.append(stamps[0])
        final.append(stamps[-1])
    delivered = per_pub * publishers * subscribers - lost
    return {"publishers": publishers, "subscribers": subscribers, "messages": per_pub * publishers,
            "per_subscriber_per_s": round(min(rates)), "delivered_per_s": round(delivered / (max(final) - min(first))),
            "lost": lost, "out_of_order": disorder, "wall_s": round(time.time() - start, 1),
            "broker_cpu_us_per_delivery": round(cpu / delivered * 1e6, 1)}


def main():
    size = len(telegram(123456).encode())
    print(f"payload {size} bytes, QoS 1, {N} deliveries a case; load average before: "
          f"{open('/proc/loadavg').read().split()[:3]}")
    with tempfile.TemporaryDirectory() as work:
        port = free_port()
        with open(f"{work}/broker.conf", "w") as f:
            # As root the broker would drop to the user mosquitto.
            f.write(f"user {pwd.getpwuid(os.geteuid()).pw_name}\nlistener {port} 127.0.0.1\n"
                    "allow_anonymous true\n"
                    # Unbounded: the default (1000) drops QoS 1 messages to a slow subscriber.
                    "max_queued_messages 0\n")
        broker = subprocess.Popen(["mosquitto", "-c", f"{work}/broker.conf"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for(lambda: socket.socket().connect_ex(("127.0.0.1", port)) == 0)
            # The same number of deliveries in each case.
            for pubs, subs in ((1, 1), (10, 1), (1, 10)):
                print(json.dumps(run_case(port, work, broker.pid, pubs, subs, N // subs)), flush=True)
        finally:
            broker.terminate()
            broker.wait()
    print(f"load average after: {open('/proc/loadavg').read().split()[:3]}")


if __name__ == "__main__":
    main()
