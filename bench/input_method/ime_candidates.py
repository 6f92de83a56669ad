"""Pinyin input in the publish window under a window manager: twenty openings of 发布, each time
"beijing" typed into the notice text edit with the input method on, where its candidate window
opens against the caret, and whether 北京 is committed into the edit.

The real client on a private desktop (Xvfb, openbox, accessibility bus, freightd) with the input
method server started in a private home; keys go through the X server (xdotool), the caret and
the edit's text are read through the accessibility bus, the candidate window through xwininfo, and
the cursor rectangles the client hands the input method are recorded from the session bus.
Run it through run-ime-candidates.sh; not part of the tests.
"""
import argparse
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "accessibility"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "soak"))

import pyatspi  # noqa: E402
from gi.repository import Atspi  # noqa: E402

import atspi_driver as bus  # noqa: E402
import private_desktop  # noqa: E402
import x_windows as x  # noqa: E402
from soak_steps import Client  # noqa: E402

OPENINGS = 20
NEAR_PX = 50  # the candidate window counts as at the caret when no farther than this
SYLLABLES = "beijing"
WANTED = "北京"
TRIGGER_KEY = "ctrl+space"
# What fcitx5-remote prints for the focused input context: 1 inactive (plain keys), 2 active.
IME_ACTIVE = "2"
TOOLS = ("fcitx5", "fcitx5-remote", "xdotool", "dbus-monitor", "dbus-send", "xwininfo", "xprop")
IME_BUS_NAME = "org.fcitx.Fcitx5"
CURSOR_CALL = re.compile(r"member=(SetCursorRect\w*)\n((?:\s+(?:int32|double) [-\d.e+]+\n)+)")

PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
"""
CONFIG = """[Hotkey]
EnumerateWithTriggerKeys=True

[Hotkey/TriggerKeys]
0=Control+space

[Behavior]
ShareInputState=No
ShowInputMethodInformation=False
"""


class Record:
    """What soak_steps.Client reports to: printed as it happens."""

    def __init__(self):
        self.failures = []

    def say(self, text):
        print("  " + text, flush=True)

    def fail(self, text):
        self.failures.append(text)
        self.say("FAIL " + text)


def run(*argv):
    return subprocess.run(argv, capture_output=True, text=True, timeout=10).stdout


def start_input_method(processes):
    """fcitx5 with pinyin as the second input method, configured in a home of its own."""
    home = os.path.join(processes.work, "ime")
    config = os.path.join(home, "config", "fcitx5")
    os.makedirs(config)
    with open(os.path.join(config, "profile"), "w") as f:
        f.write(PROFILE)
    with open(os.path.join(config, "config"), "w") as f:
        f.write(CONFIG)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"))
    process = processes.start("fcitx5", ["fcitx5", "--verbose=*=2"], env=env)
    # Asked before it owns its name, the session bus would start another one with the caller's home.
    bus.wait_for("the input method on the session bus", lambda: "true" in run(
        "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus.NameHasOwner", "string:" + IME_BUS_NAME) and process.poll() is None)
    return process


def viewable_override_redirect(window):
    """(left, top, right, bottom) of a mapped override-redirect window, else None."""
    info = run("xwininfo", "-id", hex(window))
    if "IsViewable" not in info or not re.search(r"Override Redirect State:\s*yes", info):
        return None
    values = [int(re.search(r"^\s*%s:\s*(-?\d+)" % key, info, re.M).group(1))
              for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
    return (values[0], values[1], values[0] + values[2], values[1] + values[3])


def top_level_windows():
    return [int(w, 16) for w in re.findall(r"^\s{5}(0x[0-9a-f]+)", run("xwininfo", "-root", "-children"), re.M)]


def input_method_windows(ime_pid):
    """The input method's own top-level windows (its candidate window among them)."""
    return [w for w in top_level_windows() if x.pid_of(w) == ime_pid or
            "fcitx" in run("xprop", "-id", hex(w), "WM_CLASS").lower()]


def candidate_window(ime_pid):
    shown = [(w, viewable_override_redirect(w)) for w in input_method_windows(ime_pid)]
    shown = [(w, rect) for w, rect in shown if rect]
    return shown[0] if shown else None


def caret_rectangle(edit, typed_from):
    """The screen rectangle of the caret where the typing began, and where it came from.

    While the syllables are being composed the edit's text is still empty and its text interface
    has no extent there, so the caret is read after the commit: the left edge of the first
    committed character, at the offset the caret stood at before typing. Without a committed
    character, the edit's own rectangle stands in."""
    text = edit.queryText()
    if typed_from < text.characterCount:
        left, top, width, height = text.getCharacterExtents(typed_from, pyatspi.DESKTOP_COORDS)
        if width > 0 or height > 0:
            return (left, top, left + 1, top + height), "caret (text extents at offset %d)" % typed_from
    box = edit.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (box.x, box.y, box.x + box.width, box.y + box.height), "edit (no caret extents)"


def gap(a, b):
    """Shortest distance between two rectangles, 0 where they touch or overlap."""
    dx = max(0, a[0] - b[2], b[0] - a[2])
    dy = max(0, a[1] - b[3], b[1] - a[3])
    return math.hypot(dx, dy)


def cursor_calls(log, since):
    """The cursor rectangles the client sent the input method after the log offset since."""
    with open(log, errors="replace") as f:
        f.seek(since)
        text = f.read()
    return [(member, [float(v) for v in re.findall(r"(?:int32|double) ([-\d.e+]+)", values)])
            for member, values in CURSOR_CALL.findall(text)]


def publish_window(client):
    return bus.wait_for("the publish window", lambda: [w for w in client.app() if w is not None and
                                                       w.name == "发布" and bus.visible(w)])[0]


def notice_edit(dialog):
    bus.act(bus.wait_for("the free text page", lambda: bus.by_name(dialog, "自由编辑"))[0])
    return bus.wait_for("the notice text edit", lambda: [n for n in bus.descendants(
        dialog, lambda n: bus.squeezed(n.name) in ("信息内容", "testrichedit2")) if bus.visible(n)])[0]


def bus_origin(dialog):
    box = dialog.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y


def focus_by_click(edit, shift):
    """Clicks inside the edit where the screen shows it, as a user does, until it holds the keyboard
    focus. shift is what to add to the client's own coordinates to get the screen's."""
    for _ in range(5):
        box = edit.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        at = (box.x + shift[0] + 10, box.y + shift[1] + 10)
        run("xdotool", "mousemove", str(at[0]), str(at[1]), "click", "1")
        if _eventually(lambda: edit.getState().contains(pyatspi.STATE_FOCUSED), 2):
            return
    focused = run("xdotool", "getwindowfocus", "getwindowname").strip()
    raise AssertionError("the keyboard focus in the notice edit (clicked at %d,%d; X focus on %r; edit states %s)" % (
        at[0], at[1], focused, [pyatspi.stateToString(st) for st in edit.getState().getStates()]))


def moved(rect, shift):
    return (rect[0] + shift[0], rect[1] + shift[1], rect[2] + shift[0], rect[3] + shift[1])


def switch_to_pinyin():
    """Presses the trigger key until the focused input context is active; answers the presses."""
    for presses in range(1, 4):
        if run("fcitx5-remote").strip() == IME_ACTIVE:
            return presses - 1
        run("xdotool", "key", TRIGGER_KEY)
        time.sleep(0.3)
    return None if run("fcitx5-remote").strip() != IME_ACTIVE else 3


def one_opening(client, number, ime_pid, monitor_log):
    since = os.path.getsize(monitor_log)
    opened = time.monotonic()
    bus.act(bus.wait_for("the publish button", lambda: bus.by_role_name(
        client.main_window(), pyatspi.ROLE_PUSH_BUTTON, "发布信息"))[0])
    dialog = publish_window(client)
    try:
        edit = notice_edit(dialog)
        window_x = bus.wait_for("the X window 发布", lambda: x.windows_of(client.pid, "发布"))[-1]
        # The client's coordinates and the X server's may disagree; the screen is the X server's.
        on_screen, on_bus = x.origin_of(window_x), bus_origin(dialog)
        shift = (on_screen[0] - on_bus[0], on_screen[1] - on_bus[1])
        focus_by_click(edit, shift)
        presses = switch_to_pinyin()
        if presses is None:
            return {"number": number, "error": "the input method did not become active"}
        typed_from = edit.queryText().caretOffset
        run("xdotool", "type", "--delay", "60", SYLLABLES)
        shown = bus.wait_for("the candidate window", lambda: candidate_window(ime_pid), 10)
        time.sleep(0.3)  # the window follows the last cursor rectangle: let it settle
        window, candidate = candidate_window(ime_pid) or shown
        calls = cursor_calls(monitor_log, since)
        run("xdotool", "key", "space")
        committed = _eventually(lambda: WANTED in bus.text_of(edit), 5)
        reported, source = caret_rectangle(edit, typed_from)
        # Read again: the client may have learnt where its window is meanwhile.
        on_screen, on_bus = x.origin_of(window_x), bus_origin(dialog)
        caret = moved(reported, (on_screen[0] - on_bus[0], on_screen[1] - on_bus[1]))
        return {"number": number, "presses": presses, "candidate": candidate, "candidate_id": window,
                "caret": caret, "source": source, "distance": gap(caret, candidate),
                "offset": (candidate[0] - caret[0], candidate[1] - caret[3]), "committed": committed,
                "text": bus.text_of(edit), "calls": calls, "reported": reported,
                "on_screen": on_screen, "on_bus": on_bus,
                "seconds_open": time.monotonic() - opened}
    except AssertionError as error:
        return {"number": number, "error": str(error)}
    finally:
        close_publish_window(client, dialog)


def _eventually(probe, deadline_s):
    end = time.monotonic() + deadline_s
    while time.monotonic() < end:
        try:
            if probe():
                return True
        except Exception:  # the edit is being updated under us
            pass
        time.sleep(0.1)
    return False


def close_publish_window(client, dialog):
    closers = [n for n in bus.descendants(dialog, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and
                                          bus.squeezed(n.name) == "关闭") if bus.visible(n)]
    if closers:
        bus.act(closers[0])
    if not _eventually(lambda: not x.windows_of(client.pid, "发布"), 5):
        client._dismiss_boxes()
    bus.wait_for("the publish window closed", lambda: not x.windows_of(client.pid, "发布"), 10)


def show(result):
    if "error" in result:
        print("%2d  FAILED: %s" % (result["number"], result["error"]), flush=True)
        return
    calls = ["%s%s" % (member, tuple(int(v) if v == int(v) else v for v in values))
             for member, values in result["calls"][-2:]]
    print("%2d  distance %5.1f px  committed %-3s  candidate %s  caret %s [%s]  offset %s  trigger presses %d" % (
        result["number"], result["distance"], "yes" if result["committed"] else "no", result["candidate"],
        result["caret"], result["source"], result["offset"], result["presses"]), flush=True)
    print("    %.1f s after 发布 was pressed, the publish window's top left: %s on the X server, %s on the "
          "accessibility bus; caret as the client "
          "reports it %s; client's last cursor rectangles to the input method: %s; edit text %r" % (
              result["seconds_open"], result["on_screen"], result["on_bus"], result["reported"], calls or "none", result["text"]), flush=True)


def summary(results):
    done = [r for r in results if "error" not in r]
    near = [r for r in done if r["distance"] <= NEAR_PX]
    committed = [r for r in done if r["committed"]]
    print("\n## Input method figures (%d openings of 发布, pinyin \"%s\")" % (len(results), SYLLABLES))
    print("- candidate window within %d px of the caret: %d of %d" % (NEAR_PX, len(near), len(results)))
    print("- %s committed into the edit: %d of %d" % (WANTED, len(committed), len(results)))
    if done:
        distances = sorted(r["distance"] for r in done)
        print("- distance caret to candidate window: min %.1f, median %.1f, max %.1f px" % (
            distances[0], distances[len(distances) // 2], distances[-1]))
        print("- caret rectangle from: %s" % ", ".join(sorted({r["source"].split(" (")[0] for r in done})))
    failed = [r for r in results if "error" in r]
    if failed:
        print("- openings that failed: %d (%s)" % (len(failed), "; ".join(r["error"] for r in failed[:5])))
    return len(near) == len(results) and len(committed) == len(results)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--openings", type=int, default=OPENINGS)
    args = parser.parse_args()
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print("missing: %s (see README.md)" % ", ".join(missing))
        return 2
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    Atspi.set_timeout(3000, 15000)
    work = tempfile.mkdtemp(prefix="ime-")
    print("work folder " + work, flush=True)
    processes = private_desktop.Processes(work)
    results = []
    try:
        private_desktop.start_display(processes)
        ime = start_input_method(processes)
        monitor_log = os.path.join(work, "cursor-calls.log")
        processes.start("cursor-calls", ["dbus-monitor", "--session",
                                         "type='method_call',interface='org.fcitx.Fcitx.InputContext1'"])
        os.environ.update({"QT_IM_MODULE": "fcitx", "XMODIFIERS": "@im=fcitx", "GTK_IM_MODULE": "fcitx"})
        _, data, ports = private_desktop.start_freightd(processes, args.build, 1)
        client_process = private_desktop.start_client(processes, args.build, args.source, ports["tcp"],
                                                      ports["udp"], ports["http"])
        freightctl_path = os.path.join(args.build, "server", "freightctl")

        def freightctl(*words):
            return subprocess.run([freightctl_path, "--data", data, *words], capture_output=True, text=True,
                                  timeout=20).stdout

        client = Client(client_process.pid, freightctl, Record(), None, None)
        client.log_in("demo", "demo")
        for number in range(1, args.openings + 1):
            result = one_opening(client, number, ime.pid, monitor_log)
            results.append(result)
            show(result)
            if client_process.poll() is not None:
                print("the client ended (exit %s)" % client_process.returncode)
                break
    finally:
        processes.stop_all()
    return 0 if summary(results) else 1


if __name__ == "__main__":
    sys.exit(main())
