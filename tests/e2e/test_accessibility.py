"""What a screen reader finds of the program on the accessibility bus, with the web
content sandboxed and again with bubblewrap failing: the window's names, every menu and
item of the README's table, where focus goes, the offline notice, the Clear Game Data
dialog, and a screen reader that starts after the program."""

import os
import re
import time

import bed

BUBBLEWRAP = "/usr/bin/bwrap"
NO_SANDBOX = "web content runs without a sandbox"
# The README's menu table: each menu of the bar with its access key, and its items
# (separators aside) with their role, access key and shortcut as the bus shows them.
ITEM, CHECK_ITEM = "menu item", "check menu item"
MENUS = [
    ("Corvadel", "", [("About Corvadel", ITEM, "a", ""), ("Quit Corvadel", ITEM, "q", "<Primary>q")]),
    ("File", "<Alt>f", [("Close Window", ITEM, "c", "<Primary>w")]),
    ("Edit", "<Alt>e", [("Undo", ITEM, "u", "<Primary>z"), ("Redo", ITEM, "r", "<Primary><Shift>z"),
                        ("Cut", ITEM, "t", "<Primary>x"), ("Copy", ITEM, "c", "<Primary>c"),
                        ("Paste", ITEM, "p", "<Primary>v"), ("Select All", ITEM, "a", "<Primary>a")]),
    ("View", "<Alt>v", [("Reload", ITEM, "r", "<Primary>r"), ("Zoom In", ITEM, "i", "<Primary>plus"),
                        ("Zoom Out", ITEM, "o", "<Primary>minus"), ("Actual Size", ITEM, "a", "<Primary>0"),
                        ("Mute", CHECK_ITEM, "m", "<Primary><Shift>m"),
                        ("Toggle Full Screen", ITEM, "f", "F11")]),
    ("Window", "<Alt>w", [("Minimize", ITEM, "n", "<Primary>m"), ("Maximize", ITEM, "x", ""),
                          ("Close Window", ITEM, "c", "<Primary>w")]),
    ("Help", "<Alt>h", [("Clear Game Data\u2026", ITEM, "l", "")]),
]
GAME_TITLE = "Corvadel test game"  # pages/game.html
UNHEARD_TITLE = "Corvadel screen reader test"  # pages/screen_reader.html
NOTICE = ("No Internet Connection", "Corvadel requires an internet connection to play.", "Retry")
DIALOG = ("Clear Game Data", "Clear all game data?", ["Cancel", "Clear Data"])
# What GTK itself prints when a menu item is activated through the bus while its menu
# is closed: its menu item's accessible looks for a window the closed menu does not have.
KNOWN_GTK_CRITICALS = [
    r"gdk_window_get_window_type: assertion 'GDK_IS_WINDOW \(window\)' failed",
    r"invalid cast from 'GtkToplevelAccessible' to 'GtkAccessible'",
    r"gtk_accessible_get_widget: assertion 'GTK_IS_ACCESSIBLE \(accessible\)' failed",
]


class ScreenReader:
    """The accessibility bus as a screen reader sees it, through pyatspi; its listeners
    hear what arrives while the bus is pumped."""

    def __init__(self):
        import pyatspi  # reads the session bus's address when imported
        from gi.repository import Gio, GLib
        self.atspi, self.context = pyatspi, GLib.MainContext.default()
        self.gio, self.glib = Gio, GLib
        self.heard, self.kinds = [], []

    def set_running(self, running):
        """Says on the accessibility bus whether a screen reader runs, as one does
        when it starts and ends."""
        bus = self.gio.bus_get_sync(self.gio.BusType.SESSION)
        value = self.glib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", self.glib.Variant("b", running)))
        bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set", value, None,
                      self.gio.DBusCallFlags.NONE, 10000)

    def listen(self, *kinds):
        for kind in kinds:
            self.atspi.Registry.registerEventListener(self.hear, kind)
        self.kinds += kinds

    def stop_listening(self):
        for kind in self.kinds:
            self.atspi.Registry.deregisterEventListener(self.hear, kind)
        self.kinds, self.heard = [], []

    def hear(self, event):
        try:
            self.heard.append((event.type, event.source.getRoleName(), event.source.name, event.source,
                               event.detail1))
        except Exception:  # the object went before it could be read
            pass

    def pump(self, seconds=0.0):
        deadline = time.monotonic() + seconds
        while True:
            while self.context.iteration(False):
                pass
            if time.monotonic() >= deadline:
                return
            time.sleep(0.02)

    def until(self, probe, timeout, what):
        def pumped():
            self.pump()
            try:
                return probe()
            except Exception:  # an object of a page that changed meanwhile
                return None
        return bed.wait_until(pumped, timeout, what)

    def heard_since(self, start, kind):
        return [h for h in self.heard[start:] if h[0].startswith(kind)]

    def application(self, name):
        """The running application of that name: one just ended may linger on the bus."""
        desktop = self.atspi.Registry.getDesktop(0)
        for index in reversed(range(desktop.childCount)):
            try:
                app = desktop.getChildAtIndex(index)
                if app is not None and app.name == name and app.childCount:
                    return app
            except Exception:  # gone
                pass
        return None

    def states(self, accessible):
        return {self.atspi.stateToString(s) for s in accessible.getState().getStates()}

    def walk(self, accessible):
        yield accessible
        for child in accessible:
            if child is not None:
                yield from self.walk(child)

    def find(self, root, role, name=None):
        for accessible in self.walk(root):
            if accessible.getRoleName() == role and (name is None or accessible.name == name):
                return accessible
        return None

    def key_binding(self, accessible):
        """(access key, shortcut) of a menu or item."""
        binding = accessible.queryAction().getKeyBinding(0).split(";")
        return binding[0], binding[2] if len(binding) > 2 else ""

    def press(self, accessible, action):
        actions = accessible.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        actions.doAction(names.index(action))

    def text(self, accessible):
        text = accessible.queryText()
        return text.getText(0, text.characterCount)

    def gained_focus(self, start):
        """The objects that took focus since start, in order."""
        return [h[3] for h in self.heard_since(start, "object:state-changed:focused") if h[4]]

    def parents(self, accessible):
        """accessible's ancestors, nearest first."""
        parent = accessible.parent
        while parent is not None:
            yield parent
            parent = parent.parent

    def ancestors(self, accessible):
        """The roles of accessible's ancestors, nearest first."""
        return [parent.getRoleName() for parent in self.parents(accessible)]


class ScreenReaderUser(bed.BedTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.bed.window_manager()
        cls.bus = {"DBUS_SESSION_BUS_ADDRESS": cls.bed.session_bus()}
        os.environ.update(cls.bus)
        cls.reader = ScreenReader()

    def start(self):
        program = self.bed.start(env=self.bus)
        window = program.window()
        app = self.reader.until(lambda: self.reader.application("Corvadel"), 30, "the program on the bus")
        return program, window, app

    def test_sandboxed_then_with_bubblewrap_failing(self):
        for sandboxed in (True, False):
            with self.subTest(sandboxed=sandboxed):
                if not sandboxed:
                    failing = self.bed.folder / "bwrap"
                    failing.write_text("#!/bin/sh\necho 'bwrap: No permissions to create a new namespace' >&2\n"
                                       "exit 1\n")
                    failing.chmod(0o755)
                    self.bed.bind_over(failing, BUBBLEWRAP)
                for check in (self.check_game_window, self.check_offline_notice):
                    try:
                        check(sandboxed)
                    finally:  # the next start must be the first on the bus
                        for program in self.bed.runs:
                            if program.running():
                                program.kill()
                        self.bed.set_game_online(True)
                        self.bed.web.serve_page(self.bed.game_url, "game.html")
                        self.reader.stop_listening()
                        # The bus's registry forgets the ended program before the next registers.
                        self.reader.until(lambda: self.reader.application("Corvadel") is None, 30,
                                          "the ended program to leave the bus")

    def check_game_window(self, sandboxed):
        reader = self.reader
        reader.set_running(True)  # a screen reader running before the program
        reader.listen("object:state-changed:focused")
        mark = self.bed.web.mark()
        program, window, app = self.start()
        self.bed.web.wait_report(mark, page="game", event="load")
        frame = app[0]
        self.assertEqual((app.name, frame.getRoleName(), frame.name), ("Corvadel", "frame", "Corvadel"))

        bar = reader.find(frame, "menu bar")
        shown = [(menu.name, reader.key_binding(menu)[0],
                  [(item.name, item.getRoleName(), *reader.key_binding(item))
                   for item in menu if item.getRoleName() != "separator"]) for menu in bar]
        self.assertEqual(shown, MENUS)

        # The page's document and what it shows are SHOWING and VISIBLE. The engine's own
        # objects between the window and the document are neither (WebKitGTK 2.50): the
        # view's is an ATK socket, not a GTK widget's object, so it has only the states ATK
        # gives any object; the web process's root answers every state query with
        # MANAGES_DESCENDANTS alone; and the object of the page's scroll view does not say
        # whether it is visible, which the engine then takes as not. Once the engine sets
        # them this fails: then they join the shown ones.
        view = reader.until(lambda: reader.find(frame, "filler", GAME_TITLE), 10, "the view named by the page")
        root = view[0]
        scroll = root[0]
        document = reader.find(scroll, "document web", GAME_TITLE)
        for accessible in (document, reader.find(document, "paragraph")):
            self.assertLessEqual({"showing", "visible"}, reader.states(accessible), accessible.getRoleName())
        self.assertEqual([(a.getRoleName(), reader.states(a) & {"showing", "visible"}) for a in (view, root, scroll)],
                         [("filler", set()), ("filler", set()), ("scroll pane", set())])

        def focused_on_page(start, what):
            """The last object to take focus since start is in the page's document, and
            focused, as is the document, named by the page."""
            def in_page():
                focused = reader.gained_focus(start)[-1]
                document = next(a for a in [focused, *reader.parents(focused)] if a.getRoleName() == "document web")
                return (document.name == GAME_TITLE and "focused" in reader.states(focused)
                        and "focused" in reader.states(document))
            return reader.until(in_page, 10, f"focus in the page {what}")

        focused_on_page(0, "at start")
        start = len(reader.heard)
        self.bed.key(window, "F10")
        reader.until(lambda: reader.gained_focus(start)[-1].name == "Corvadel", 10, "focus on the first menu")
        self.bed.key(window, "Escape")
        focused_on_page(start, "after F10 then Escape")

        # Chosen through the bus, as a screen reader's command would, with the menu closed.
        help_menu = bar[len(MENUS) - 1]
        reader.press(help_menu[0], "click")
        dialog = reader.until(lambda: reader.find(app, "alert", DIALOG[0]), 10, "the dialog")
        labels = [label.name for label in reader.walk(dialog) if label.getRoleName() == "label"]
        self.assertIn(DIALOG[1], labels)
        buttons = [b for b in reader.walk(dialog) if b.getRoleName() == "push button"]
        self.assertEqual([b.name for b in buttons], DIALOG[2])
        self.assertIn("focused", reader.states(buttons[0]))
        start = len(reader.heard)
        reader.press(buttons[0], "click")
        reader.until(lambda: reader.find(app, "alert", DIALOG[0]) is None, 10, "the dialog to close")
        focused_on_page(start, "after the dialog's Cancel")

        self.bed.key(window, "ctrl+q")
        self.assertEqual(program.wait(20), 0)
        self.assert_nothing_critical(program, sandboxed)

    def check_offline_notice(self, sandboxed):
        reader = self.reader
        reader.set_running(False)
        self.bed.set_game_online(False)
        program, window, app = self.start()

        def notice():
            reader.pump()
            document = reader.find(app, "document web")
            return document if reader.find(document, "push button", NOTICE[2]) else None
        document = reader.until(notice, 30, "the offline notice")
        heading = reader.find(document, "heading")
        paragraph = reader.find(document, "paragraph")
        retry = reader.find(document, "push button", NOTICE[2])
        self.assertEqual((reader.text(heading), reader.text(paragraph)), NOTICE[:2])
        # Announced: the notice is an alert, and focus is on Retry.
        # (the engine shows the alert role as a notification)
        self.assertIn("notification", reader.ancestors(retry)[:2], "the notice is an alert")
        self.assertIn("focused", reader.states(retry))

        # A screen reader started now, after the program, hears the game load on Retry;
        # the game, a page that listens for the news that it is not heard, hears that
        # where the engine does not tell the screen reader of the page.
        reader.listen("document:load-complete", "object:state-changed:focused")
        self.bed.web.serve_page(self.bed.game_url, "screen_reader.html")
        self.bed.set_game_online(True)
        mark = self.bed.web.mark()
        reader.press(retry, "press")
        self.bed.web.wait_report(mark, page="screen_reader", event="listening")
        reader.set_running(True)
        def game_loaded_heard():
            return any(h[2] == UNHEARD_TITLE for h in reader.heard_since(0, "document:load-complete"))
        if sandboxed:
            # The engine's sandbox passes the registry's news of listeners added later
            # under a rule that matches no sender, so a sandboxed web process tells only
            # the listeners there were when it started (README, Accessibility). Once it
            # passes them, this fails: then the row is the same as without the sandbox.
            reader.pump(5)
            self.assertFalse(game_loaded_heard(), "a late screen reader hears the sandboxed page now")
            heard = self.bed.web.wait_report(mark, page="screen_reader", event="heard")
            self.assertEqual(heard["payload"], None)
        else:
            reader.until(game_loaded_heard, 20, "document:load-complete of the game")
            reader.pump(2)  # time for the event to arrive, were one sent
            self.assertEqual(self.bed.web.reports_where(mark, page="screen_reader", event="heard"), [],
                             "told it is not heard while it is")
        self.bed.key(window, "ctrl+q")
        self.assertEqual(program.wait(20), 0)
        self.assert_nothing_critical(program, sandboxed)

    def assert_nothing_critical(self, program, sandboxed):
        lines = program.stderr_text().splitlines()
        expected = [] if sandboxed else [
            f"corvadel-desktop: {BUBBLEWRAP} fails here (bwrap: No permissions to create a new namespace);"
            f" {NO_SANDBOX}"]
        others = [line for line in lines if line
                  and not any(re.search(known, line) for known in KNOWN_GTK_CRITICALS)]
        self.assertEqual(others, expected, program.stderr_text())


if __name__ == "__main__":
    bed.main()
