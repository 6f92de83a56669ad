"""What the tests of the real client share: the client and freightd that run_client_under_atspi.sh
started, the list of checks with their verdicts, and logging in through the login window."""
import os
import subprocess
import sys

import pyatspi

from atspi_driver import application_of, by_role_name, wait_for

CLIENT_PID = int(os.environ["CLIENT_PID"])
FREIGHTCTL = os.environ["FREIGHTCTL"]
FREIGHTD_DATA = os.environ["FREIGHTD_DATA"]
MAIN_TITLE = "闻洛物流全国网"
# The exit status that CTest reads as a skipped test (SKIP_RETURN_CODE).
SKIPPED = 77


class Checks:
    def __init__(self):
        self.results = []

    def __call__(self, label, condition):
        self.results.append((label, bool(condition)))
        print(("ok   " if condition else "FAIL ") + label, flush=True)

    def failed(self):
        return [label for label, ok in self.results if not ok]


def client_app():
    return application_of(CLIENT_PID)


def freightctl(*args):
    return subprocess.run([FREIGHTCTL, "--data", FREIGHTD_DATA, *args], capture_output=True, text=True,
                          timeout=20).stdout


def login_controls(app):
    """The login window's account and password edits, named by the labels beside them, and 登 录."""
    edit = wait_for("the account edit named 帐号", lambda: by_role_name(app, pyatspi.ROLE_TEXT, "帐号"))[0]
    secret = wait_for("the password edit named 密码", lambda: by_role_name(app, pyatspi.ROLE_PASSWORD_TEXT, "密码"))[0]
    button = wait_for("the login button", lambda: by_role_name(app, pyatspi.ROLE_PUSH_BUTTON, "登 录"))[0]
    return edit, secret, button


def log_in(app, account="demo", password="demo"):
    edit, secret, button = login_controls(app)
    edit.queryEditableText().setTextContents(account)
    secret.queryEditableText().setTextContents(password)
    button.queryAction().doAction(0)


def main_window(app):
    return wait_for("the main window", lambda: [w for w in app if w is not None and w.name == MAIN_TITLE])[0]


def run(main, checks):
    """Runs the test's main; a step that timed out counts as one more failure. Exits the process."""
    try:
        status = main()
    except AssertionError as error:
        checks("step: " + str(error), False)
        status = 1
    failed = checks.failed()
    print("%d passed, %d failed" % (len(checks.results) - len(failed), len(failed)))
    sys.exit(status if status == SKIPPED else (1 if failed or status else 0))
