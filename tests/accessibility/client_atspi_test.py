"""Drives the real client from outside through AT-SPI, as a screen reader or a UI robot would.

Started by run_client_under_atspi.sh, which provides the X server, the window manager, the
accessibility bus, a fresh freightd and a logged-out client. Each step waits on a condition with
a deadline; a failed step names what it waited for.
"""
import os
import re
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import by_role_name, descendants, squeezed, text_of, visible, wait_for  # noqa: E402
from client_session import MAIN_TITLE, Checks, client_app, freightctl, login_controls, run  # noqa: E402

check = Checks()
KEY_TAB, KEY_RETURN, KEY_DOWN = 0xFF09, 0xFF0D, 0xFF54  # X key symbols


def press_key(keysym):
    """A key press and release through the X server, into the window that has the focus."""
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def focused(node):
    return node.getState().contains(pyatspi.STATE_FOCUSED)


def notice_words(text):
    """The runs of four or more characters of a notice's text, with what separates them and the
    dates every notice shows left out."""
    return {w for w in re.split(r"[\s，,。:：;；!！()（）\[\]【】]+", text or "")
            if len(w) >= 4 and not re.fullmatch(r"[\d:-]+-[\d:-]+", w)}


def main():
    app = wait_for("the client on the accessibility bus", client_app)

    # The login window: account and password edits, named by the labels the user sees beside them,
    # and the login button, found by role and name.
    account, password, login = login_controls(app)
    check("login button is enabled", login.getState().contains(pyatspi.STATE_ENABLED))

    account.queryEditableText().setTextContents("demo")
    password.queryEditableText().setTextContents("demo")
    check("account edit reads back the typed account", text_of(account) == "demo")
    login.queryAction().doAction(0)

    sessions = wait_for("freightd to list the demo session", lambda: "demo" in freightctl("sessions") and
                        freightctl("sessions"))
    check("freightd lists the session of the demo account", "demo" in sessions)

    # The main window: its title, the rows of the feed list as painted.
    main_window = wait_for("the main window", lambda: [w for w in app if w is not None and w.name == MAIN_TITLE])[0]
    check("main window exposes its title", main_window.name == MAIN_TITLE)
    check("main window is a frame", main_window.getRole() == pyatspi.ROLE_FRAME)
    stray = [w.name for w in app if w is not None and w.name == "Offscreen"]
    check("no stray windows beside the client's own (%s)" % stray, not stray)
    feed = wait_for("the feed list", lambda: by_role_name(main_window, pyatspi.ROLE_LIST, "Master"))[0]
    rows = wait_for("rows in the feed list",
                    lambda: [text_of(r) for r in feed if r is not None and r.getRole() == pyatspi.ROLE_LIST_ITEM
                             and text_of(r).strip()])
    check("feed list exposes rows with their text (%d rows, first: %s)" % (len(rows), rows[0][:40]), len(rows) > 0)

    # A city of the tree, activated as a double click would: the service then watches it.
    tree = wait_for("the city tree", lambda: by_role_name(main_window, pyatspi.ROLE_LIST, "gamelist") or
                    by_role_name(main_window, pyatspi.ROLE_TREE, "gamelist"))[0]
    province = wait_for("the province 河北 in the tree", lambda: [n for n in descendants(tree, lambda n: squeezed(n.name) == "河北")])[0]
    province.queryAction().doAction(0)
    city = wait_for("the city 石家庄 under 河北", lambda: [n for n in descendants(tree, lambda n: squeezed(n.name) == "石家庄")
                                                       if visible(n)])[0]
    city.queryAction().doAction(0)
    watched = wait_for("freightd to watch 石家庄 for the demo session",
                       lambda: "石家庄" in freightctl("sessions") and freightctl("sessions"))
    check("activating a city of the tree switches the watched city", "石家庄" in watched)

    # Keyboard alone, as the X server delivers keys: from the quick search, Tab reaches the feed,
    # and Return on the keyed row opens that notice's detail.
    quick_search = wait_for("the quick search edit", lambda: [n for n in descendants(
        main_window, lambda n: n.getRole() == pyatspi.ROLE_TEXT and squeezed(n.name) == "输入关键字，空格分隔")
        if visible(n)])[0]
    quick_search.queryComponent().grabFocus()
    wait_for("the keyboard focus in the quick search", lambda: focused(quick_search))
    tabs = 0
    while not focused(feed) and tabs < 60:
        tabs += 1
        press_key(KEY_TAB)
        settle = time.monotonic() + 0.5  # a press that reaches the feed shows there within this
        while not focused(feed) and time.monotonic() < settle:
            time.sleep(0.05)
    check("Tab from the quick search reaches the feed (%d presses)" % tabs, focused(feed))
    press_key(KEY_DOWN)
    keyed = wait_for("a keyed row in the feed after Down", lambda: [
        text_of(r) for r in feed if r is not None and r.getRole() == pyatspi.ROLE_LIST_ITEM and focused(r)], 10)
    check("Down keys one row of the feed, told on the bus (%s)" % keyed[0][:30], len(keyed) == 1)
    press_key(KEY_RETURN)
    detail = wait_for("the detail window opened with Return", lambda: [
        w for w in app if w is not None and w.name == "详细信息" and visible(w)], 10)[0]
    shown = " ".join(text_of(n) or "" for n in descendants(detail, lambda n: n.getRole() in (
        pyatspi.ROLE_LABEL, pyatspi.ROLE_TEXT, pyatspi.ROLE_LIST_ITEM)))
    common = notice_words(keyed[0]) & notice_words(shown)
    check("Return opens the keyed notice's detail (shared text: %s)" % ",".join(sorted(common)[:3]), common)
    press_key(KEY_RETURN)  # the detail window has the keyboard: Return closes it
    wait_for("the detail window closed with Return", lambda: not [
        w for w in app if w is not None and w.name == "详细信息" and visible(w)], 10)

    # The account menu of the caption: its items by name while it is open, "注销" chosen through
    # the bus; the login window comes back and the service lets the session go.
    account_button = wait_for("the account button", lambda: [
        n for n in descendants(main_window, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and
                               squeezed(n.name).startswith("帐号")) if visible(n)])[0]
    started = time.monotonic()
    account_button.queryAction().doAction(0)
    check("pressing the account button answers at once", time.monotonic() - started < 2)
    menu = wait_for("the account menu under the main window", lambda: [
        m for m in main_window if m is not None and m.getRole() in (pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_MENU)
        and visible(m)])[0]
    items = wait_for("the items of the account menu",
                     lambda: [i for i in menu if i is not None and i.getRole() == pyatspi.ROLE_MENU_ITEM])
    names = [squeezed(i.name) for i in items]
    check("account menu lists its items by name (%s)" % ",".join(names),
          {"个人中心", "官方网站", "取消自动登录", "注销"} <= set(names))
    logout = [i for i in items if squeezed(i.name) == "注销"][0]
    check("注销 is enabled and can be pressed", logout.getState().contains(pyatspi.STATE_ENABLED) and
          logout.queryAction().nActions > 0)
    started = time.monotonic()
    logout.queryAction().doAction(0)
    check("choosing 注销 answers at once", time.monotonic() - started < 2)
    wait_for("the login window back after 注销", lambda: by_role_name(app, pyatspi.ROLE_TEXT, "帐号"))
    wait_for("freightd to drop the demo session", lambda: "demo" not in freightctl("sessions"))
    check("注销 chosen through the bus ends the session", "demo" not in freightctl("sessions"))

    return 0


if __name__ == "__main__":
    run(main, check)
