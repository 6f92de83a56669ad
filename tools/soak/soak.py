"""A user's day in twenty minutes: the real client on a private desktop, driven through the
accessibility bus against freightd with live traffic, while the line to the service is cut and
restored at random.

After every step it checks that the feed is live and that the counter equals the rows; after every
restored line, that the client is back within 10 s. It records the client's memory, threads and
open files every 30 s and ends with a table of figures. Run it through run-soak.sh.
"""
import argparse
import os
import random
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "accessibility"))
sys.path.insert(0, HERE)

import pyatspi  # noqa: E402
from gi.repository import Atspi  # noqa: E402

import atspi_driver as bus  # noqa: E402
from loopback_cutter import LoopbackCutter  # noqa: E402
import private_desktop  # noqa: E402
from soak_steps import Client  # noqa: E402

ACCOUNTS = [("demo", "demo"), ("restricted", "restricted")]
RECONNECT_LIMIT_S = 10
SAMPLE_EVERY_S = 30


class Record:
    def __init__(self, path):
        self.failures = []
        self.steps = 0
        self.checks = 0
        self.reconnects = []
        self.samples = []
        self._log = open(path, "w")

    def say(self, text):
        line = "%8.1f  %s" % (time.monotonic() - START, text)
        print(line, flush=True)
        self._log.write(line + "\n")
        self._log.flush()

    def fail(self, text):
        self.failures.append(text)
        self.say("FAIL " + text)


START = time.monotonic()


def cut_and_restore(cutter, record, stop, rng, client, freightctl):
    """Cuts the line and restores it at random intervals of 5-60 s, and times each return."""
    while not stop.wait(rng.uniform(5, 60)):
        cutter.cut()
        record.say("line cut")
        if stop.wait(rng.uniform(5, 60)):
            cutter.restore()
            break
        cutter.restore()
        restored = time.monotonic()
        record.say("line restored")
        account = client.account
        back = None
        while time.monotonic() - restored < 60 and not stop.is_set():
            if cutter.connections() > 0 and account and account in freightctl("sessions"):
                back = time.monotonic() - restored
                break
            time.sleep(0.2)
        if back is None:
            record.fail("the client was not back within 60 s of the line's return")
        else:
            record.reconnects.append(back)
            record.say("client back after %.1f s" % back)
            if back > RECONNECT_LIMIT_S:
                record.fail("the client took %.1f s to come back" % back)


def sample(record, pid, stop):
    while not stop.is_set():
        try:
            rss, threads, files = private_desktop.resources_of(pid)
        except (OSError, AttributeError):
            record.fail("the client is gone")
            return
        record.samples.append((time.monotonic() - START, rss, threads, files))
        record.say("client: %d kB resident, %d threads, %d open files" % (rss, threads, files))
        stop.wait(SAMPLE_EVERY_S)


def growth(samples, column, from_minute, to_minute):
    """Median of the samples in the two minutes from from_minute against that of the last two
    minutes before to_minute: one sample lands before or after a reconnection's socket."""
    def median_between(start_s, end_s):
        values = sorted(s[column] for s in samples if start_s <= s[0] < end_s) or [samples[-1][column]]
        return values[len(values) // 2]
    first = median_between(from_minute * 60, (from_minute + 2) * 60)
    last = median_between((to_minute - 2) * 60, to_minute * 60 + SAMPLE_EVERY_S)
    return first, last, (last - first) * 100.0 / first if first else 0.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--minutes", type=float, default=20)
    parser.add_argument("--rate", type=float, default=2, help="live notices a second")
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--first", default="", help="steps to take first, by name: city,type,search,publish,account")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    # A stopped run still ends the X server, freightd and the client it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    # A call the client cannot answer at once (its modal windows) is not waited for at length.
    Atspi.set_timeout(3000, 15000)

    work = tempfile.mkdtemp(prefix="soak-")
    record = Record(os.path.join(work, "soak.log"))
    record.say("seed %d, work folder %s" % (args.seed, work))
    processes = private_desktop.Processes(work)
    stop = threading.Event()
    try:
        private_desktop.start_display(processes)
        _, data, ports = private_desktop.start_freightd(processes, args.build, args.rate)
        cutter = LoopbackCutter(("127.0.0.1", ports["tcp"]), ("127.0.0.1", ports["udp"]))
        client_process = private_desktop.start_client(processes, args.build, args.source, cutter.tcp_port,
                                                      cutter.udp_port, ports["http"])
        freightctl_path = os.path.join(args.build, "server", "freightctl")

        def freightctl(*words):
            return subprocess.run([freightctl_path, "--data", data, *words], capture_output=True, text=True,
                                  timeout=20).stdout

        client = Client(client_process.pid, freightctl, record, cutter, rng)
        client.log_in(*ACCOUNTS[0])

        threading.Thread(target=sample, args=(record, client_process.pid, stop), daemon=True).start()
        threading.Thread(target=cut_and_restore, args=(cutter, record, stop, rng, client, freightctl),
                         daemon=True).start()

        end = START + args.minutes * 60
        first = [name for name in args.first.split(",") if name]
        while time.monotonic() < end and client_process.poll() is None:
            client.random_step(ACCOUNTS, first.pop(0) if first else None)
            record.steps += 1
            client.check_feed()
        if client_process.poll() is not None:
            record.fail("the client ended (exit %s)" % client_process.returncode)
    except AssertionError as error:
        record.fail(str(error))
    finally:
        stop.set()
        time.sleep(0.5)
        processes.stop_all()

    report(record, args)
    return 1 if record.failures else 0


def report(record, args):
    print("\n## Soak figures (%.0f minutes, seed %d)" % (args.minutes, args.seed))
    print("- steps: %d; feed checks passed (live and counter equal to rows): %d; failures: %d" % (
        record.steps, record.checks, len(record.failures)))
    for failure in record.failures[:20]:
        print("  - " + failure)
    if record.reconnects:
        print("- reconnections: %d, slowest %.1f s, median %.1f s" % (
            len(record.reconnects), max(record.reconnects), sorted(record.reconnects)[len(record.reconnects) // 2]))
    if len(record.samples) >= 2:
        for column, what, unit in ((1, "resident memory", "kB"), (2, "threads", ""), (3, "open files", "")):
            first, last, percent = growth(record.samples, column, 5, args.minutes)
            print("- %s (median of two minutes): %s %s from minute 5, %s at the end (%+.1f %%); range %s-%s" % (
                what, first, unit, last, percent, min(s[column] for s in record.samples),
                max(s[column] for s in record.samples)))


if __name__ == "__main__":
    sys.exit(main())
