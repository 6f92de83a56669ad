"""The X server's view of the client's windows, read with xprop and xwininfo as a window manager
sees them: the managed windows in stacking order, their owners (WM_TRANSIENT_FOR), states, frames
and the work area. Each reader answers None or empty when a window has gone meanwhile."""
import re
import shutil
import subprocess

TOOLS = ("xprop", "xwininfo")


def missing_tools():
    return [tool for tool in TOOLS if shutil.which(tool) is None]


def _run(*argv):
    result = subprocess.run(argv, capture_output=True, text=True, timeout=10)
    return result.stdout if result.returncode == 0 else ""


def _root_property(name):
    return _run("xprop", "-root", name)


def _property(window, name):
    return _run("xprop", "-id", hex(window), name)


def _numbers(text):
    """The values of a property as xprop prints it: "NAME(CARDINAL) = 1, 2" or "NAME(WINDOW): window id # 0x1"."""
    match = re.match(r"^[^=:]*[=:](.*)$", text.strip(), re.S)
    return [int(n, 0) for n in re.findall(r"0x[0-9a-fA-F]+|\d+", match.group(1))] if match else []


def stacking():
    """The managed windows, bottom first."""
    return _numbers(_root_property("_NET_CLIENT_LIST_STACKING"))


def pid_of(window):
    found = _numbers(_property(window, "_NET_WM_PID"))
    return found[0] if found else None


def name_of(window):
    match = re.search(r'= "(.*)"', _property(window, "_NET_WM_NAME"))
    return match.group(1) if match else None


def windows_of(pid, name=None):
    """The managed windows of the process, bottom first, those with the name only when given."""
    return [w for w in stacking() if pid_of(w) == pid and (name is None or name_of(w) == name)]


def transient_for(window):
    match = re.search(r"window id # (0x[0-9a-fA-F]+)", _property(window, "WM_TRANSIENT_FOR"))
    return int(match.group(1), 16) if match else None


def is_maximised(window):
    state = _property(window, "_NET_WM_STATE")
    return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state


def _geometry(window):
    """xwininfo's absolute top left and size of the window's own area, or None."""
    info = _run("xwininfo", "-id", hex(window))
    values = {}
    for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
        match = re.search(r"^\s*%s:\s*(-?\d+)" % key, info, re.M)
        if not match:
            return None
        values[key] = int(match.group(1))
    return values


def origin_of(window):
    """(x, y): the top left of the window's own area on the screen, decoration left out."""
    values = _geometry(window)
    return (values["Absolute upper-left X"], values["Absolute upper-left Y"]) if values else None


def frame_of(window):
    """(left, top, right, bottom) on the screen, the window manager's decoration included."""
    values = _geometry(window)
    if not values:
        return None
    extents = _numbers(_property(window, "_NET_FRAME_EXTENTS")) or [0, 0, 0, 0]
    left, right, top, bottom = extents[:4]
    x, y = values["Absolute upper-left X"], values["Absolute upper-left Y"]
    return (x - left, y - top, x + values["Width"] + right, y + values["Height"] + bottom)


def work_area():
    """(left, top, right, bottom) of the first desktop's work area."""
    found = _numbers(_root_property("_NET_WORKAREA"))
    if len(found) < 4:
        return None
    x, y, width, height = found[:4]
    return (x, y, x + width, y + height)


def centre(rect):
    return ((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2)


def inside(rect, area):
    return area[0] <= rect[0] and area[1] <= rect[1] and rect[2] <= area[2] and rect[3] <= area[3]
