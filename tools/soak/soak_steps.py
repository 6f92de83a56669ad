"""The user's steps of a soak run, each done through the accessibility bus (keys where a menu is
not on it), and the checks made after each.
"""
import re
import time

import pyatspi

import atspi_driver as bus

MAIN_TITLE = "闻洛物流全国网"
COUNTER = re.compile(r"^共(\d+)条信息$")
LENGTH = re.compile(r"^共(\d+)行$")
CITIES = [("河北", "石家庄"), ("河北", "保定"), ("山东", "济南"), ("江苏", "南京"), ("广东", "广州")]
# The notice types of the type menu, in its order: all, freight (1), vehicles (2).
TYPES = [("全部信息", 0), ("货源信息", 1), ("车源信息", 2)]
KEYWORDS = ["钢材", "水泥", "煤炭", "化肥"]
# The quick search edit is named by its placeholder (by its control name in older builds).
QUICK_SEARCH_NAMES = ("输入关键字，空格分隔", "stsearchedt")
KEY_DOWN, KEY_RETURN, KEY_ESCAPE = 0xFF54, 0xFF0D, 0xFF1B
# Publications closer than the account's interval (30 s in the demo) are refused by the window.
PUBLISH_SPACING_S = 40


def press(keysym, times=1):
    for _ in range(times):
        pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
        time.sleep(0.15)


class Client:
    def __init__(self, pid, freightctl, record, cutter, rng):
        self.pid = pid
        self.freightctl = freightctl
        self.record = record
        self.cutter = cutter
        self.rng = rng
        self.account = None
        self.city = None
        self.type = 0
        self._marker = 0
        self._last_publish = -PUBLISH_SPACING_S

    # --- what the bus shows -------------------------------------------------------------------
    def app(self):
        return bus.wait_for("the client on the accessibility bus", lambda: bus.application_of(self.pid))

    def main_window(self):
        return bus.wait_for("the main window", lambda: [w for w in self.app() if w is not None and
                                                        w.name == MAIN_TITLE and bus.visible(w)])[0]

    def watched_city(self):
        """The city freightd watches for the account, None while it has no watching session."""
        for line in self.freightctl("sessions").splitlines():
            fields = line.split("\t")
            if len(fields) >= 2 and fields[0] == self.account and fields[1] != "-":
                return fields[1]
        return None

    def wait_until_back(self, deadline_s=70):
        """Waits for the line and the client's watching session (the line may be cut meanwhile)."""
        return bus.wait_for("a watching session of " + str(self.account), self.watched_city, deadline_s)

    # --- steps --------------------------------------------------------------------------------
    def log_in(self, account, password):
        app = self.app()
        edit = bus.wait_for("the account edit", lambda: bus.by_role_name(app, pyatspi.ROLE_TEXT, "帐号") or
                            bus.by_role_name(app, pyatspi.ROLE_TEXT, "usernameedit"))[0]
        secret = bus.wait_for("the password edit", lambda: bus.by_role_name(app, pyatspi.ROLE_PASSWORD_TEXT, "密码") or
                              bus.by_role_name(app, pyatspi.ROLE_PASSWORD_TEXT, "pwdedit"))[0]
        button = bus.wait_for("the login button", lambda: bus.by_role_name(app, pyatspi.ROLE_PUSH_BUTTON, "登 录"))[0]
        bus.type_into(edit, account)
        bus.type_into(secret, password)
        bus.act(button)
        self.account = account
        self.city = self.wait_until_back()
        self.type = 0
        self.record.say("logged in as %s, watching %s" % (account, self.city))

    def log_out(self):
        self._menu_command("usermenu", "帐号▾", "注销", 4)
        bus.wait_for("the login window after 注销", lambda: bus.by_role_name(self.app(), pyatspi.ROLE_PUSH_BUTTON, "登 录"))
        self.record.say("logged out " + self.account)
        self.account = None

    def switch_account(self, accounts):
        others = [a for a in accounts if a[0] != self.account]
        self.log_out()
        self.log_in(*self.rng.choice(others))

    def change_city(self):
        province, city = self.rng.choice(CITIES)
        tree = bus.wait_for("the city tree", lambda: bus.by_role_name(self.main_window(), pyatspi.ROLE_LIST, "gamelist")
                            or bus.by_role_name(self.main_window(), pyatspi.ROLE_TREE, "gamelist"))[0]
        node = bus.wait_for("the city " + city, lambda: self._visible_named(tree, city), 3) if \
            self._visible_named(tree, city) else None
        if node is None:
            bus.act(bus.wait_for("the province " + province, lambda: self._visible_named(tree, province)))
            node = bus.wait_for("the city " + city, lambda: self._visible_named(tree, city))
        bus.act(node)
        bus.wait_for("freightd to watch " + city, lambda: self.watched_city() == city, 40)
        self.city = city  # the notice type stays the one chosen
        self.record.say("watching " + city)

    def change_type(self):
        text, notice_type = self.rng.choice(TYPES)
        self._menu_command("menumsgbtn", "信息类型▾", text, 1 + [t for _, t in TYPES].index(notice_type))
        self.type = notice_type
        self.record.say("type " + text)

    def search(self):
        keyword = self.rng.choice(KEYWORDS)
        window = self.main_window()
        edit = bus.wait_for("the quick search edit", lambda: [n for n in bus.descendants(
            window, lambda n: n.getRole() == pyatspi.ROLE_TEXT and bus.squeezed(n.name) in QUICK_SEARCH_NAMES)
            if bus.visible(n)])[0]
        bus.type_into(edit, keyword)
        bus.act(bus.wait_for("the search button", lambda: bus.by_role_name(window, pyatspi.ROLE_PUSH_BUTTON, "搜索"))[0])
        results = bus.wait_for("the search list", lambda: bus.by_role_name(self.main_window(), pyatspi.ROLE_LIST, "Search"))[0]
        bus.wait_for("search results for " + keyword, lambda: self._length(results) > 0, 20)
        self.record.say("searched %s: %d rows" % (keyword, self._length(results)))

    def publish(self):
        """Publishes a notice to the watched city through the publish window; it must reach the feed."""
        if time.monotonic() - self._last_publish < PUBLISH_SPACING_S:
            return
        window = self.main_window()
        bus.act(bus.wait_for("the publish button", lambda: bus.by_role_name(window, pyatspi.ROLE_PUSH_BUTTON, "发布信息"))[0])
        dialog = bus.wait_for("the publish window", lambda: [w for w in self.app() if w is not None and
                                                              w.name == "发布" and bus.visible(w)])[0]
        try:
            bus.act(bus.wait_for("the free text page", lambda: bus.by_name(dialog, "自由编辑"))[0])
            text = bus.wait_for("the notice text edit", lambda: [n for n in bus.descendants(
                dialog, lambda n: bus.squeezed(n.name) in ("信息内容", "testrichedit2")) if bus.visible(n)])[0]
            self._marker += 1
            marker = "浸泡发布%d号有货" % self._marker
            bus.type_into(text, marker)
            if self.type == 2:  # a feed of vehicles shows only vehicle notices
                bus.act(bus.wait_for("the vehicle notice option", lambda: bus.by_name(dialog, "车源"))[0])
            buttons = bus.by_role_name(dialog, pyatspi.ROLE_PUSH_BUTTON, "发布")
            bus.act(bus.wait_for("the publish window's 发布 button", lambda: buttons)[0])
            self._last_publish = time.monotonic()
            bus.wait_for("the published notice in the feed", lambda: self._in_feed(marker), 20)
            self.record.say("published " + marker)
        finally:
            closers = [n for n in bus.descendants(dialog, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and
                                                  bus.squeezed(n.name) == "关闭") if bus.visible(n)]
            if closers:
                bus.act(closers[0])
            self._dismiss_boxes()

    def random_step(self, accounts, name=None):
        steps = {"city": self.change_city, "type": self.change_type, "search": self.search,
                 "publish": self.publish, "account": lambda: self.switch_account(accounts)}
        weights = {"city": 4, "type": 3, "search": 3, "publish": 2, "account": 1}
        step = steps[name or self.rng.choices(list(weights), list(weights.values()))[0]]
        self.wait_until_back()
        try:
            step()
        except AssertionError as error:
            if self.cutter.up:
                self.record.fail(str(error))
            else:
                self.record.say("step cut short by the line: " + str(error))
            self._close_menus()
        time.sleep(self.rng.uniform(1, 4))

    # --- checks -------------------------------------------------------------------------------
    def check_feed(self):
        """The feed is live (a notice published now reaches it) and its counter equals its rows."""
        try:
            self.city = self.wait_until_back()
            feed = bus.wait_for("the feed list", lambda: bus.by_role_name(self.main_window(), pyatspi.ROLE_LIST, "Master"))[0]
            self._marker += 1
            marker = "浸泡检查%d号" % self._marker
            self.freightctl("publish", "--city", self.city, "--type", str(self.type or 1), "--text", marker + "，有货")
            bus.wait_for("the notice %s in the feed of %s" % (marker, self.city),
                         lambda: any(marker in bus.text_of(r) for r in feed if r is not None), 15)
            bus.wait_for("the counter to equal the rows", lambda: self._counter_equals_rows(feed), 5)
            self.record.checks += 1
        except AssertionError as error:
            if self.cutter.up:
                self.record.fail(str(error))

    def _in_feed(self, marker):
        feed = bus.by_role_name(self.main_window(), pyatspi.ROLE_LIST, "Master")
        return feed and any(marker in bus.text_of(r) for r in feed[0] if r is not None)

    def _dismiss_boxes(self):
        """Closes the result and message boxes a step left open (their 确定 or 关闭)."""
        for window in self.app():
            if window is None or window.name == MAIN_TITLE or not bus.visible(window):
                continue
            for caption in ("确定", "关闭"):
                found = bus.by_role_name(window, pyatspi.ROLE_PUSH_BUTTON, caption)
                if found:
                    bus.act(found[0])
                    break

    def _counter_equals_rows(self, feed):
        counters = [int(COUNTER.match(bus.squeezed(n.name)).group(1)) for n in bus.descendants(
            self.main_window(), lambda n: COUNTER.match(bus.squeezed(n.name)) is not None) if bus.visible(n)]
        return self._length(feed) in counters

    # --- helpers ------------------------------------------------------------------------------
    @staticmethod
    def _length(listing):
        match = LENGTH.match(bus.squeezed(listing.description))
        return int(match.group(1)) if match else -1

    @staticmethod
    def _visible_named(root, name):
        found = [n for n in bus.descendants(root, lambda n: bus.squeezed(n.name) == name) if bus.visible(n)]
        return found[0] if found else None

    def _menu_command(self, button, caption, item, downs):
        """Chooses a menu item by its name on the bus, or by keys where the menu is not on it."""
        window = self.main_window()
        bus.act(bus.wait_for("the %s button" % caption, lambda: bus.by_role_name(window, pyatspi.ROLE_PUSH_BUTTON, caption)
                             or [n for n in bus.descendants(window, lambda n: n.name == button) if bus.visible(n)])[0])
        time.sleep(0.5)
        entries = bus.by_role_name(self.app(), pyatspi.ROLE_MENU_ITEM, item)
        if entries:
            bus.act(entries[0])
        else:
            press(KEY_DOWN, downs)
            press(KEY_RETURN)

    def _close_menus(self):
        press(KEY_ESCAPE)
