"""Finding and reading the client's controls on the accessibility bus, as a screen reader would.

Shared by the accessibility test and the day-long soak run. Every wait has a deadline and names
what it waited for, so a failure says which step of the user's way broke.
"""
import time

import pyatspi
from gi.repository import GLib


def wait_for(what, probe, deadline_s=30, interval_s=0.2):
    end = time.monotonic() + deadline_s
    while True:
        try:
            value = probe()
        except Exception:  # the tree changes under us while windows open and close
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(interval_s)


def application_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def descendants(root, predicate, max_depth=40):
    found = []

    def walk(node, depth):
        if node is None or depth > max_depth:
            return
        try:
            if predicate(node):
                found.append(node)
            for child in node:
                walk(child, depth + 1)
        except Exception:  # a node that went away while we walked: it has nothing to offer
            return

    walk(root, 0)
    return found


def visible(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def squeezed(text):
    return "".join((text or "").split())


def by_role_name(root, role, name):
    """Visible nodes of the role whose name is the given one, white space aside ("登    录")."""
    return [n for n in descendants(root, lambda n: n.getRole() == role and squeezed(n.name) == squeezed(name))
            if visible(n)]


def by_name(root, name):
    return [n for n in descendants(root, lambda n: squeezed(n.name) == squeezed(name)) if visible(n)]


def text_of(node):
    try:
        t = node.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return node.name


def act(node):
    """Does the node's default action. An action whose window runs its own event loop may answer
    only when that window closes; the window is there meanwhile, so the caller goes on."""
    try:
        node.queryAction().doAction(0)
    except GLib.GError as error:
        if "Did not receive a reply" not in str(error):
            raise


def type_into(node, text):
    node.queryEditableText().setTextContents(text)
