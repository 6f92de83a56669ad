"""Drives the real client from outside through AT-SPI, as a screen reader or a UI robot would.

Started by run_client_under_atspi.sh, which provides the X server, the window manager, the
accessibility bus, a fresh freightd and a logged-out client. Each step waits on a condition with
a deadline; a failed step names what it waited for.
"""
import os
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import application_of, by_role_name, descendants, squeezed, text_of, visible, wait_for  # noqa: E402

CLIENT_PID = int(os.environ["CLIENT_PID"])
FREIGHTCTL = os.environ["FREIGHTCTL"]
FREIGHTD_DATA = os.environ["FREIGHTD_DATA"]
MAIN_TITLE = "闻洛物流全国网"
CHECKS = []


def check(label, condition):
    CHECKS.append((label, bool(condition)))
    print(("ok   " if condition else "FAIL ") + label, flush=True)


def client_app():
    return application_of(CLIENT_PID)


def freightctl(*args):
    return subprocess.run([FREIGHTCTL, "--data", FREIGHTD_DATA, *args], capture_output=True, text=True,
                          timeout=20).stdout


def main():
    app = wait_for("the client on the accessibility bus", client_app)

    # The login window: account and password edits, named by the labels the user sees beside them,
    # and the login button, found by role and name.
    account = wait_for("the account edit named 帐号", lambda: by_role_name(app, pyatspi.ROLE_TEXT, "帐号"))[0]
    password = wait_for("the password edit named 密码",
                        lambda: by_role_name(app, pyatspi.ROLE_PASSWORD_TEXT, "密码"))[0]
    login = wait_for("the login button", lambda: by_role_name(app, pyatspi.ROLE_PUSH_BUTTON, "登 录"))[0]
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

    failed = [label for label, ok in CHECKS if not ok]
    print("%d passed, %d failed" % (len(CHECKS) - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except AssertionError as error:
        print("FAIL " + str(error))
        print("%d passed, %d failed" % (sum(1 for _, ok in CHECKS if ok), sum(1 for _, ok in CHECKS if not ok) + 1))
        sys.exit(1)
