"""The real client's memory against a flooding service and a hostile web host; not part of the
tests. Run it through run-client-memory.sh (after a build).

flood: freightd floods the city the client watches with RATE notices a second for a minute, a
minute after its start. The client (logged in by itself as the demo account, on a private
desktop) has its resident memory sampled every second and is asked over the accessibility bus
for its feed counter every second; a minute after the flood is sampled too. Targets: under 300 MB,
the counter answered throughout, memory back near the start within the minute after.

hostile: the client's web host is a hostile one (hostile_web_host.py) in three rounds, a fresh
client each: a giant popup advert and an endless update answer; 3,000 popup adverts and an
update download that says 8 MB and streams on; an update download without end or length. Every
round's advert pages call window.open in a loop. Resident memory and the disk use of the data
folder are sampled every second. Targets: under 250 MB, disk under the announced size (the
download cap where none is announced), and the refused download told in Chinese.

start: logged-in starts of a fresh client process with no web page (no accessibility bridge): the
time from launching it until freightd has it watching its city, its resident memory five seconds
later, and whether the web engine or an OpenGL driver is mapped. Targets: at most 0.4 s, 55 MB.
"""
import argparse
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(SOURCE, "tests", "accessibility"))
sys.path.insert(0, os.path.join(SOURCE, "tools", "soak"))

import pyatspi  # noqa: E402
from gi.repository import Atspi  # noqa: E402

import atspi_driver as bus  # noqa: E402
import private_desktop  # noqa: E402

MAIN_TITLE = "闻洛物流全国网"
COUNTER = re.compile(r"^共(\d+)条信息$")
FLOOD_CITY = "北京"  # the demo account's city
FLOOD_LIMIT_MB = 300
HOSTILE_LIMIT_MB = 250
DOWNLOAD_CAP_MB = 256  # http::kDownloadCap
ANNOUNCED_MB = 8  # hostile_web_host.ANNOUNCED_LENGTH
TOO_LARGE_TEXT = "下载的文件超过了允许的大小，已停止下载并删除。"  # maintenance::kDownloadTooLargeText
START = time.monotonic()


def say(text):
    print("%7.1f  %s" % (time.monotonic() - START, text), flush=True)


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"^VmRSS:\s+(\d+)", f.read(), re.M).group(1)) / 1024.0


def children_resident_mb(pid):
    """The resident memory of the client's helper processes (the web pages' renderers)."""
    total = 0.0
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/status" % entry) as f:
                status = f.read()
            parent = int(re.search(r"^PPid:\s+(\d+)", status, re.M).group(1))
            if parent == pid or _is_descendant(int(entry), pid):
                total += int(re.search(r"^VmRSS:\s+(\d+)", status, re.M).group(1)) / 1024.0
        except (OSError, AttributeError):
            continue
    return total


def _is_descendant(pid, ancestor):
    for _ in range(8):
        try:
            with open("/proc/%d/stat" % pid) as f:
                pid = int(f.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            return False
        if pid == ancestor:
            return True
        if pid <= 1:
            return False
    return False


def folder_mb(folder):
    total = 0
    for root, _, files in os.walk(folder):
        for name in files:
            try:
                total += os.lstat(os.path.join(root, name)).st_blocks * 512
            except OSError:
                pass
    return total / float(1 << 20)


class Sampler(threading.Thread):
    """Every `every_s` seconds: the client's resident memory, and what `extra` measures."""

    def __init__(self, pid, extra=None, every_s=1.0):
        super().__init__(daemon=True)
        self.pid = pid
        self.extra = extra
        self.every_s = every_s
        self.samples = []  # (seconds since START, resident MB, extra)
        self.stop = threading.Event()

    def run(self):
        while not self.stop.is_set():
            try:
                sample = (time.monotonic() - START, resident_mb(self.pid), self.extra() if self.extra else None)
            except (OSError, AttributeError):
                return
            self.samples.append(sample)
            self.stop.wait(self.every_s)

    def between(self, start_s, end_s):
        return [s for s in self.samples if start_s <= s[0] < end_s]


def wait_for_watching(freightctl, account, deadline_s=90):
    def watched():
        for line in freightctl("sessions").splitlines():
            fields = line.split("\t")
            if len(fields) >= 2 and fields[0] == account and fields[1] != "-":
                return fields[1]
        return None
    return bus.wait_for("a watching session of " + account, watched, deadline_s)


def setup(work, build, rate, more_options=()):
    processes = private_desktop.Processes(work)
    private_desktop.start_display(processes)
    _, data, ports = private_desktop.start_freightd(processes, build, rate, more_options)
    freightctl_path = os.path.join(build, "server", "freightctl")

    def freightctl(*words):
        return subprocess.run([freightctl_path, "--data", data, *words], capture_output=True, text=True,
                              timeout=30).stdout
    subprocess.run([freightctl_path, "client-save-login", "--client-data", private_desktop.client_data(processes),
                    "--account", "demo", "--password", "demo", "--auto", "1"], check=True, capture_output=True)
    return processes, data, ports, freightctl


# --- flood ------------------------------------------------------------------------------------
class CounterProbe(threading.Thread):
    """Asks the client for its feed counter every second and times the answer."""

    def __init__(self, counter_node):
        super().__init__(daemon=True)
        self.node = counter_node
        self.answers = []  # (seconds since START, round trip s, counter or None)
        self.stop = threading.Event()

    def run(self):
        while not self.stop.is_set():
            asked = time.monotonic()
            try:
                Atspi.Accessible.clear_cache(self.node)
                match = COUNTER.match(bus.squeezed(self.node.get_name()))
                value = int(match.group(1)) if match else None
            except Exception:  # no answer within the bus's timeout
                value = None
            self.answers.append((asked - START, time.monotonic() - asked, value))
            self.stop.wait(max(0.0, 1 - (time.monotonic() - asked)))


def run_flood(args, work):
    after_s = args.flood_after
    processes, data, ports, freightctl = setup(
        work, args.build, args.rate,
        ("--simulate-city", FLOOD_CITY, "--simulate-after", str(after_s), "--simulate-for", str(args.flood_seconds)))
    flood_start = time.monotonic() - START + after_s  # freightd has just printed its ports
    try:
        client = private_desktop.start_client(processes, args.build, args.source, ports["tcp"], ports["udp"],
                                              ports["http"])
        city = wait_for_watching(freightctl, "demo")
        say("client %d logged in, watching %s; the flood starts at %.0f s" % (client.pid, city, flood_start))
        if city != FLOOD_CITY:
            raise AssertionError("the client watches %s, not the flooded %s" % (city, FLOOD_CITY))
        app = bus.wait_for("the client on the accessibility bus", lambda: bus.application_of(client.pid))
        window = bus.wait_for("the main window", lambda: [w for w in app if w is not None and w.name == MAIN_TITLE])[0]
        counter = bus.wait_for("the feed counter", lambda: bus.descendants(
            window, lambda n: COUNTER.match(bus.squeezed(n.name)) is not None))[0]
        sampler = Sampler(client.pid)
        probe = CounterProbe(counter)
        sampler.start()
        probe.start()
        flood_end = flood_start + args.flood_seconds
        notices_before = count_notices(data)
        while time.monotonic() - START < flood_end + args.settle_seconds and client.poll() is None:
            time.sleep(1)
            now = time.monotonic() - START
            if sampler.samples and int(now) % 10 == 0:
                phase = "before" if now < flood_start else "flood" if now < flood_end else "after"
                last = probe.answers[-1] if probe.answers else (0, 0, None)
                say("%s: %.0f MB resident, counter %s (answered in %.2f s)" % (phase, sampler.samples[-1][1],
                                                                               last[2], last[1]))
        sampler.stop.set()
        probe.stop.set()
        alive = client.poll() is None
        notices_made = count_notices(data) - notices_before
    finally:
        processes.stop_all()
    return report_flood(args, sampler, probe, flood_start, flood_end, alive, notices_made)


def count_notices(data):
    import sqlite3
    with sqlite3.connect("file:%s?mode=ro" % os.path.join(data, "freightd.db"), uri=True) as db:
        return db.execute("SELECT COUNT(*) FROM notices").fetchone()[0]


def report_flood(args, sampler, probe, flood_start, flood_end, alive, notices_made):
    def median(samples, default=0.0):
        return statistics.median(s[1] for s in samples) if samples else default
    before = sampler.between(flood_start - 15, flood_start)
    during = sampler.between(flood_start, flood_end)
    end_of_flood = sampler.between(flood_end - 3, flood_end + 1)
    after = sampler.between(flood_end + args.settle_seconds - 5, flood_end + args.settle_seconds + 1)
    start_mb, peak_mb = median(before), max((s[1] for s in sampler.samples), default=0)
    end_mb, settled_mb = median(end_of_flood), median(after)
    trips = [a for a in probe.answers if flood_start <= a[0] < flood_end]
    answered = [a for a in trips if a[2] is not None]
    counters = [a[2] for a in answered]
    print("\n## Client under a flood (%d notices/s asked for %d s, to %s)" % (args.rate, args.flood_seconds,
                                                                              FLOOD_CITY))
    print("- freightd made %d notices in the flood: %.0f a second" % (notices_made, notices_made / args.flood_seconds))
    print("- resident memory: start %.0f MB, peak %.0f MB, end of flood %.0f MB, +%d s %.0f MB" % (
        start_mb, peak_mb, end_mb, args.settle_seconds, settled_mb))
    if trips:
        print("- counter asked %d times in the flood, answered %d; round trip median %.2f s, slowest %.2f s; "
              "counter %s -> %s" % (len(trips), len(answered), statistics.median(t[1] for t in trips),
                                    max(t[1] for t in trips), counters[0] if counters else "-",
                                    counters[-1] if counters else "-"))
    failures = []
    if not alive:
        failures.append("the client ended")
    if peak_mb >= FLOOD_LIMIT_MB:
        failures.append("peak %.0f MB >= %d MB" % (peak_mb, FLOOD_LIMIT_MB))
    if not trips or len(answered) < len(trips) or max(t[1] for t in trips) > 5:
        failures.append("the counter was not answered within 5 s throughout the flood")
    if settled_mb > start_mb * 1.25 + 10:
        failures.append("memory %.0f MB a minute after the flood, %.0f MB before it" % (settled_mb, start_mb))
    for failure in failures:
        print("- FAIL " + failure)
    return failures


# --- start ------------------------------------------------------------------------------------
def mapped_files(pid, word):
    """Files of the process's memory map whose name holds the word (the engine's, the GL driver's)."""
    with open("/proc/%d/maps" % pid) as f:
        return sorted({line.split()[-1] for line in f if word in line.split()[-1]})


def run_start(args, work):
    """Logged-in starts with no web page: from launching the client until freightd has it watching
    its city, then its resident memory once settled, and whether the web engine or the software
    OpenGL driver is mapped."""
    processes, _, ports, freightctl = setup(work, args.build, 0)
    results = []

    def watching():
        return any(line.split("\t")[:1] == ["demo"] and line.split("\t")[1] != "-"
                   for line in freightctl("sessions").splitlines() if "\t" in line)
    try:
        for number in range(1, args.starts + 1):
            launched = time.monotonic()
            client = private_desktop.start_client(processes, args.build, args.source, ports["tcp"], ports["udp"],
                                                  ports["http"], name="start%d" % number, accessible=False)
            asked = launched
            while not watching():  # asked back to back: the figure is late by at most one question
                asked = time.monotonic()
                if asked - launched > 30 or client.poll() is not None:
                    raise AssertionError("start %d: the client did not watch its city" % number)
            seen = time.monotonic()
            time.sleep(args.start_settle)
            results.append({"watching_s": seen - launched, "question_s": seen - asked,
                            "rss_mb": resident_mb(client.pid),
                            "engine": mapped_files(client.pid, "WebEngine"),
                            "gl": mapped_files(client.pid, "LLVM") + mapped_files(client.pid, "_dri.so")})
            say("start %d: watching after %.2f s, %.1f MB resident %d s later" % (
                number, results[-1]["watching_s"], results[-1]["rss_mb"], args.start_settle))
            processes.stop(client)
            bus.wait_for("the session to end", lambda: not watching())
    finally:
        processes.stop_all()
    print("\n## Logged-in start, no web page (the first start installs the skin)")
    for number, r in enumerate(results, 1):
        print("- start %d: watching after %.2f s (the last question took %.2f s); %.1f MB resident; "
              "web engine mapped: %s; OpenGL driver mapped: %s" % (
                  number, r["watching_s"], r["question_s"], r["rss_mb"],
                  ", ".join(os.path.basename(f) for f in r["engine"]) or "no",
                  ", ".join(os.path.basename(f) for f in r["gl"]) or "no"))
    return []


# --- hostile web host -------------------------------------------------------------------------
# Title, popup answer, update answer, advert pages, the disk use allowed (MB).
ROUNDS = [
    ("plain advert pages, for comparison", "giant", "endless-answer", "plain", None),
    ("giant popup advert, endless update answer", "giant", "endless-answer", "window-open", None),
    ("3,000 popup adverts, download says 8 MB and streams on", "many", "announced-length", "window-open",
     ANNOUNCED_MB),
    ("update download without end or length", "giant", "endless-download", "window-open", DOWNLOAD_CAP_MB),
]


def start_hostile_host(processes, popup, update, advert_page, name):
    host = processes.start(name, [sys.executable, os.path.join(HERE, "hostile_web_host.py"), "--popup", popup,
                                  "--update", update, "--advert-page", advert_page])
    log = os.path.join(processes.work, name + ".log")
    port = bus.wait_for("the hostile host's port", lambda: re.search(r"^listening (\d+)$", open(log).read(), re.M))
    return host, int(port.group(1)), log


def client_windows(pid):
    """Visible top-level windows of the client on the accessibility bus, with their sizes."""
    app = bus.application_of(pid)
    if app is None:
        return []
    found = []
    for window in app:
        try:
            if window is not None and bus.visible(window):
                extents = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                found.append((window.name, extents.width, extents.height))
        except Exception:
            continue
    return found


def show_advert_pages(pid):
    """Shows the web advert panels ("广告"): their pages load and call window.open."""
    app = bus.wait_for("the client on the accessibility bus", lambda: bus.application_of(pid))
    window = bus.wait_for("the main window", lambda: [w for w in app if w is not None and w.name == MAIN_TITLE])[0]
    bus.act(bus.wait_for("the 广告 button", lambda: bus.by_role_name(window, pyatspi.ROLE_PUSH_BUTTON, "广告"))[0])


def tells(pid, text):
    """Whether a window of the client shows the text (in a label or a text of its own)."""
    for window in bus.application_of(pid) or []:
        if window is not None and window.name != MAIN_TITLE and bus.descendants(
                window, lambda n: bus.squeezed(text) in bus.squeezed(n.name) + bus.squeezed(bus.text_of(n))):
            return True
    return False


def run_hostile(args, work):
    processes, data, ports, freightctl = setup(work, args.build, 0)
    results = []
    try:
        key = subprocess.run([os.path.join(args.build, "server", "freightctl"), "release-keygen", "--out", work],
                             capture_output=True, text=True, check=True).stdout
        public_key = re.search(r"^update_public_key=(\S+)", key, re.M).group(1)
        for number, (title, popup, update, advert_page, announced_mb) in enumerate(ROUNDS, 1):
            if args.rounds and str(number) not in args.rounds.split(","):
                continue
            host, port, host_log = start_hostile_host(processes, popup, update, advert_page, "hostile%d" % number)
            links = "".join("webad%s=http://127.0.0.1:%d/webad.aspx?pos=%s\n" % (pos, port, pos)
                            for pos in ("left", "right", "side"))
            settings = "[keys]\nupdate_public_key=%s\n[links]\n%s" % (public_key, links)
            # The web host is the hostile one; the service stays freightd.
            client = private_desktop.start_client(processes, args.build, args.source, ports["tcp"], ports["udp"], port,
                                                  settings, name="client%d" % number)
            downloads = private_desktop.client_data(processes)
            disk_start = folder_mb(downloads)
            sampler = Sampler(client.pid, lambda: children_resident_mb(client.pid))
            # A download passes in a second or less: the folder is looked at ten times a second.
            disk = Sampler(client.pid, lambda: folder_mb(downloads), every_s=0.1)
            sampler.start()
            disk.start()
            wait_for_watching(freightctl, "demo")
            say("round %d (%s): client %d logged in" % (number, title, client.pid))
            show_advert_pages(client.pid)
            told, windows = False, []
            end = time.monotonic() + args.round_seconds
            while time.monotonic() < end and client.poll() is None:
                shown = client_windows(client.pid)
                windows = max(windows, shown, key=len)
                told = told or tells(client.pid, TOO_LARGE_TEXT)
                time.sleep(2)
                if len(sampler.samples) % 10 < 2:
                    say("round %d: %.0f MB resident, web page processes %.0f MB" % (
                        number, sampler.samples[-1][1], sampler.samples[-1][2]))
            sampler.stop.set()
            disk.stop.set()
            alive = client.poll() is None
            others = [w for w in windows if w[0] != MAIN_TITLE]
            largest = max(others, key=lambda w: w[1] * w[2], default=("-", 0, 0))
            results.append({
                "number": number, "title": title, "alive": alive, "peak_mb": max(s[1] for s in sampler.samples),
                "end_mb": sampler.samples[-1][1],
                "renderers_mb": max(s[2] for s in sampler.samples),
                "disk_mb": max(s[2] for s in disk.samples) - disk_start,
                "disk_end_mb": disk.samples[-1][2] - disk_start, "announced_mb": announced_mb,
                "windows": len(windows), "largest": largest, "told": told,
                "sent": [line for line in open(host_log).read().splitlines() if line.startswith("sent ")]})
            processes.stop(client)
            processes.stop(host)
    finally:
        processes.stop_all()
    return report_hostile(results)


def report_hostile(results):
    print("\n## Client against a hostile web host")
    failures = []
    for r in results:
        number = r["number"]
        print("- round %d, %s: resident peak %.0f MB (end %.0f MB), web page processes up to %.0f MB; "
              "data folder grew by up to %.1f MB (%.1f MB at the end); %d windows shown at most, the largest "
              "but the main window %s %dx%d; refusal told: %s" % (
                  number, r["title"], r["peak_mb"], r["end_mb"], r["renderers_mb"], r["disk_mb"], r["disk_end_mb"],
                  r["windows"], r["largest"][0] or "(untitled)", r["largest"][1], r["largest"][2],
                  "yes" if r["told"] else "no"))
        sent = {}
        for line in r["sent"]:
            _, path, size = line.split()
            sent.setdefault(path, []).append(int(size))
        print("  host sent: " + "; ".join("%s %s" % (path, "+".join(_human(s) for s in sizes[:4]))
                                           for path, sizes in sorted(sent.items())))
        if not r["alive"]:
            failures.append("round %d: the client ended" % number)
        if r["peak_mb"] >= HOSTILE_LIMIT_MB:
            failures.append("round %d: peak %.0f MB >= %d MB" % (number, r["peak_mb"], HOSTILE_LIMIT_MB))
        if r["announced_mb"] is not None and r["disk_mb"] > r["announced_mb"] + 1:
            failures.append("round %d: disk grew %.0f MB, more than %d MB" % (number, r["disk_mb"], r["announced_mb"]))
        if r["largest"][1] > 1920 or r["largest"][2] > 1080:
            failures.append("round %d: a window larger than the screen" % number)
    if any(r["announced_mb"] == DOWNLOAD_CAP_MB and not r["told"] for r in results):
        failures.append("the refused update download was not told")
    for failure in failures:
        print("- FAIL " + failure)
    return failures


def _human(size):
    return "%.1f MB" % (size / float(1 << 20)) if size >= 1 << 20 else "%d B" % size


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--case", choices=("flood", "hostile", "both", "start"), default="both")
    parser.add_argument("--rate", type=int, default=20000, help="notices a second in the flood")
    parser.add_argument("--flood-seconds", type=int, default=60)
    parser.add_argument("--flood-after", type=int, default=60, help="seconds from freightd's start to the flood")
    parser.add_argument("--settle-seconds", type=int, default=60)
    parser.add_argument("--round-seconds", type=int, default=45, help="seconds of each hostile round after login")
    parser.add_argument("--rounds", default="", help="the hostile rounds to run, by number (1,2); default all")
    parser.add_argument("--starts", type=int, default=4, help="logged-in starts of the start case")
    parser.add_argument("--start-settle", type=int, default=5, help="seconds from watching to the memory sample")
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    Atspi.set_timeout(5000, 15000)
    failures = []
    if args.case in ("flood", "both"):
        failures += run_flood(args, tempfile.mkdtemp(prefix="client-flood-"))
    if args.case in ("hostile", "both"):
        failures += run_hostile(args, tempfile.mkdtemp(prefix="client-hostile-"))
    if args.case == "start":
        failures += run_start(args, tempfile.mkdtemp(prefix="client-start-"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
