"""The real client's windows under a window manager, as the X server sees them: the windows opened
from the main window (a notice's detail, the publish window and its result notice) are owned by it
(WM_TRANSIENT_FOR), stacked above it and centred on it inside the work area; the detail window and
the publish window (opened again and again) are on the accessibility bus where the X server has
them; and the main window keeps its native window and its maximised state when the first web page
shows and when it is restored and maximised again.

Driven through AT-SPI, read through xprop and xwininfo; started by run_client_under_atspi.sh.
"""
import os
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x_windows as x  # noqa: E402
from atspi_driver import act, by_role_name, descendants, squeezed, visible, wait_for  # noqa: E402
from client_session import CLIENT_PID, MAIN_TITLE, SKIPPED, Checks, client_app, log_in, main_window, run  # noqa: E402

check = Checks()
# A centred window's centre may differ from its owner's by the rounding of halves.
CENTRE_SLACK_PX = 2
DRAG_PX = 400  # how far the restored main window is dragged to the left
CAPTION_GRIP_PX = 12  # from the top of the main window, inside its caption band
# Openings of the publish window whose position is compared: one opening in several had the client
# believe it at the screen's top left.
OPENINGS = 6
POSITION_SLACK_PX = 2
# How long the client has to learn where a window it has just shown is.
SETTLE_S = 5


def x_window(title, deadline_s=30):
    return wait_for("the X window " + title, lambda: x.windows_of(CLIENT_PID, title), deadline_s)[-1]


def button(root, *names):
    wanted = {squeezed(n) for n in names}
    return wait_for("the button " + "/".join(names), lambda: [
        n for n in descendants(root, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and squeezed(n.name) in wanted)
        if visible(n)])[0]


def check_owned_above_and_centred(title, window, main):
    owner = x.transient_for(window)
    check("%s is owned by the main window (WM_TRANSIENT_FOR %s, main %s)" % (title, owner and hex(owner), hex(main)),
          owner == main)
    order = x.stacking()
    check("%s is stacked above the main window" % title,
          window in order and main in order and order.index(window) > order.index(main))
    frame, owner_frame, area = x.frame_of(window), x.frame_of(main), x.work_area()
    check("%s lies inside the work area (%s in %s)" % (title, frame, area), frame and area and x.inside(frame, area))
    if not frame or not owner_frame:
        return check("%s and the main window have frames on the screen" % title, False)
    (cx, cy), (ox, oy) = x.centre(frame), x.centre(owner_frame)
    check("%s is centred on the main window (%s against %s)" % (title, (cx, cy), (ox, oy)),
          abs(cx - ox) <= CENTRE_SLACK_PX and abs(cy - oy) <= CENTRE_SLACK_PX)


def caption_grip(window, frame):
    """A point of the window's caption band that no control takes: the bus names what is there."""
    y = frame[1] + CAPTION_GRIP_PX
    for gx in range(frame[0] + 4, frame[2] - 4, 8):
        node = window.queryComponent().getAccessibleAtPoint(gx, y, pyatspi.DESKTOP_COORDS)
        if node is not None and node.getRole() in (pyatspi.ROLE_PANEL, pyatspi.ROLE_FILLER, pyatspi.ROLE_FRAME):
            return gx, y
    raise AssertionError("a free point in the caption band of %s" % (frame,))


def drag(start, dx, dy):
    """Presses the left button at start, moves by (dx, dy) in steps and releases, through the X
    server as a user's mouse would."""
    x0, y0 = start
    pyatspi.Registry.generateMouseEvent(x0, y0, pyatspi.MOUSE_ABS)
    pyatspi.Registry.generateMouseEvent(x0, y0, pyatspi.MOUSE_B1P)
    for step in range(1, 11):
        time.sleep(0.05)
        pyatspi.Registry.generateMouseEvent(x0 + dx * step // 10, y0 + dy * step // 10, pyatspi.MOUSE_ABS)
    time.sleep(0.2)
    pyatspi.Registry.generateMouseEvent(x0 + dx, y0 + dy, pyatspi.MOUSE_B1R)


def bus_origin(accessible_window):
    box = accessible_window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y


def settled(probe, deadline_s):
    """True once probe answers true, False when it has not by the deadline."""
    end = time.monotonic() + deadline_s
    while not probe():
        if time.monotonic() > end:
            return False
        time.sleep(0.2)
    return True


def check_on_bus_where_x_has_it(label, accessible_window, x_id):
    """The window's top left on the accessibility bus (where input methods, screen readers and
    drop-downs take their coordinates from) is where the X server has it, once it has settled."""
    seen = {}

    def agree():
        seen["x"], seen["bus"] = x.origin_of(x_id), bus_origin(accessible_window)
        return seen["x"] and all(abs(a - b) <= POSITION_SLACK_PX for a, b in zip(seen["x"], seen["bus"]))
    agreed = settled(agree, SETTLE_S)
    check("%s: the accessibility bus has its top left where the X server has it (bus %s, X %s)" % (
        label, seen.get("bus"), seen.get("x")), agreed)


def check_positions_agree(app, window):
    """The publish window, opened from the main window several times, is where the X server has it
    each time."""
    for opening in range(1, OPENINGS + 1):
        act(button(window, "发布信息"))
        publish = x_window("发布")
        dialog = app_window(app, "发布")
        check_on_bus_where_x_has_it("opening %d of the publish window" % opening, dialog, publish)
        close_window(dialog)
        wait_for("the publish window closed", lambda: not x.windows_of(CLIENT_PID, "发布"))


def close_window(accessible_window):
    act(button(accessible_window, "关闭"))


def app_window(app, title):
    return wait_for("the window %s on the bus" % title,
                    lambda: [w for w in app if w is not None and w.name == title and visible(w)])[0]


def main():
    missing = x.missing_tools()
    if missing:
        print("SKIP: %s not installed (x11-utils)" % ", ".join(missing))
        return SKIPPED
    app = wait_for("the client on the accessibility bus", client_app)
    log_in(app)
    window = main_window(app)
    main = x_window(MAIN_TITLE)
    wait_for("the main window maximised", lambda: x.is_maximised(main))
    check("the main window opens maximised", x.is_maximised(main))

    # The first web page: the advert panels of "广告".
    act(button(window, "广告"))
    wait_for("a web page in the main window", lambda: descendants(
        window, lambda n: n.getRole() in (pyatspi.ROLE_DOCUMENT_WEB, pyatspi.ROLE_DOCUMENT_FRAME) and visible(n)), 40)
    check("the main window keeps its native window when the first web page shows (%s, now %s)" %
          (hex(main), [hex(w) for w in x.windows_of(CLIENT_PID, MAIN_TITLE)]), x.windows_of(CLIENT_PID, MAIN_TITLE) == [main])
    check("the main window stays maximised when the first web page shows", x.is_maximised(main))
    main = x_window(MAIN_TITLE)  # the later checks hold whatever happened here

    # A notice's detail, opened from the feed.
    feed = wait_for("the feed list", lambda: by_role_name(window, pyatspi.ROLE_LIST, "Master"))[0]
    row = wait_for("a row in the feed", lambda: [r for r in feed if r is not None and r.getRole() == pyatspi.ROLE_LIST_ITEM
                                                 and visible(r)])[0]
    act(row)
    detail = x_window("详细信息")
    check_owned_above_and_centred("the detail window", detail, main)
    check_on_bus_where_x_has_it("the detail window", app_window(app, "详细信息"), detail)
    close_window(app_window(app, "详细信息"))
    wait_for("the detail window closed", lambda: not x.windows_of(CLIENT_PID, "详细信息"))

    # Restored from the caption's button and dragged by its caption band towards the top left of
    # the screen: a window opened now is centred on the main window, not on the screen.
    act(button(window, "还原"))
    wait_for("the main window restored", lambda: not x.is_maximised(main))
    restored = wait_for("the main window's restored frame", lambda: x.frame_of(main))
    drag(caption_grip(window, restored), -DRAG_PX, -DRAG_PX // 4)
    moved = wait_for("the main window moved by its caption", lambda: (lambda f: f if f and f[0] < restored[0] else None)(
        x.frame_of(main)), 10)
    check("the main window was moved off the screen's centre (%s to %s)" % (restored, moved), moved != restored)

    check_positions_agree(app, window)

    # The publish window, and the result notice of a publication: above the main window even after
    # the publish window has closed.
    act(button(window, "发布信息"))
    publish = x_window("发布")
    check_owned_above_and_centred("the publish window", publish, main)
    dialog = app_window(app, "发布")
    act(wait_for("the free text page", lambda: by_role_name(dialog, pyatspi.ROLE_PAGE_TAB, "自由编辑") or
                 [n for n in descendants(dialog, lambda n: squeezed(n.name) == "自由编辑") if visible(n)])[0])
    text = wait_for("the notice text edit", lambda: [n for n in descendants(
        dialog, lambda n: squeezed(n.name) in ("信息内容", "testrichedit2")) if visible(n)])[0]
    text.queryEditableText().setTextContents("窗口测试发布，有货")
    act(wait_for("the publish window's 发布 button", lambda: by_role_name(dialog, pyatspi.ROLE_PUSH_BUTTON, "发布"))[0])
    notice = x_window("通知")
    close_window(dialog)
    wait_for("the publish window closed", lambda: not x.windows_of(CLIENT_PID, "发布"))
    owner = x.transient_for(notice)
    check("the result notice is owned by the main window (%s)" % (owner and hex(owner)), owner == main)
    order = x.stacking()
    check("the result notice is stacked above the main window", notice in order and order.index(notice) > order.index(main))

    # Maximised again from the caption's button: the same native window.
    act(button(window, "最大化"))
    wait_for("the main window maximised again", lambda: x.is_maximised(main))
    check("the main window keeps its native window when maximised again",
          x.windows_of(CLIENT_PID, MAIN_TITLE) == [main])
    return 0


if __name__ == "__main__":
    run(main, check)
