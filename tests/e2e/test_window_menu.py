"""What the window keys and menus do under a window manager: full screen, minimising,
maximising, the about box, and a second launch bringing the window to the front."""

import bed

# Where the menu bar shows what the tests click, counted from 0 (titles, then items).
APP_MENU, ABOUT = 0, 0
WINDOW_MENU, MAXIMIZE = 4, 1
MAXIMISED = {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"}


class ManagedWindow(bed.BedTestCase):
    """Each test gets a fresh program, unique on the session bus, with the game loaded,
    under the window manager the tests share."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.bed.window_manager()
        cls.bus = {"DBUS_SESSION_BUS_ADDRESS": cls.bed.session_bus()}

    def setUp(self):
        mark = self.bed.web.mark()
        self.program = self.bed.start(env=self.bus)
        self.addCleanup(self.program.kill)  # the next test's program must be the first on the bus
        loaded = self.bed.web.wait_report(mark, page="game", event="load")
        self.window = self.program.window()
        self.normal = self.bed.settled_geometry(self.window)
        self.bar = self.normal[3] - loaded["height"]  # the menu bar above the web view

    def wait_for_state(self, present=frozenset(), absent=frozenset()):
        def probe():
            state = self.bed.window_state(self.window)
            return present <= state and not absent & state
        bed.wait_until(probe, 10, f"window state with {present} and without {absent}")

    def assert_game_fills(self, name, width, height, geometry):
        """The screen shows the game in a web view of width x height in the window."""
        self.bed.wait_for_screen(name, bed.fills(bed.GAME_BACKGROUND,
                                                 bed.view_box(geometry, width, height)))

    def assert_back_to_normal(self, mark):
        self.assertEqual(self.bed.settled_geometry(self.window), self.normal)
        self.bed.web.wait_report(mark, page="game", event="resize", width=1280, height=800)
        self.assert_game_fills("normal again", 1280, 800, self.normal)

    def test_each_key_toggles_full_screen(self):
        for keys in ("F11", "ctrl+super+f"):
            with self.subTest(keys=keys):
                mark = self.bed.web.mark()
                self.bed.key(self.window, keys)
                self.wait_for_state(present={"FULLSCREEN"})
                self.assertEqual(self.bed.settled_geometry(self.window), (0, 0, *bed.SCREEN))
                # The menu bar steps aside: the game gets the whole screen.
                resized = self.bed.web.wait_report(mark, page="game", event="resize",
                                                   width=bed.SCREEN[0], height=bed.SCREEN[1])
                self.assert_game_fills(f"full screen by {keys}", resized["width"],
                                       resized["height"], (0, 0, *bed.SCREEN))

                mark = self.bed.web.mark()
                self.bed.key(self.window, keys)
                self.wait_for_state(absent={"FULLSCREEN"})
                self.assert_back_to_normal(mark)

    def test_ctrl_m_minimises(self):
        self.bed.key(self.window, "ctrl+m")
        self.wait_for_state(present={"HIDDEN"})
        self.assertEqual(self.bed.windows(pid=self.program.pid), [], "no longer mapped")
        self.assertTrue(self.program.running())

    def test_maximize_in_the_window_menu_toggles_maximised(self):
        mark = self.bed.web.mark()
        self.bed.choose_from_menu(self.window, self.bar, WINDOW_MENU, MAXIMIZE)
        self.wait_for_state(present=MAXIMISED)
        maximised = self.bed.settled_geometry(self.window)
        _, _, width, height = maximised
        # The window manager's frame keeps a few pixels of the screen.
        self.assertGreater(width, bed.SCREEN[0] - 10)
        self.assertGreater(height, bed.SCREEN[1] - 60)
        self.bed.web.wait_report(mark, page="game", event="resize",
                                 width=width, height=height - self.bar)
        self.assert_game_fills("maximised", width, height - self.bar, maximised)

        mark = self.bed.web.mark()
        self.bed.choose_from_menu(self.window, self.bar, WINDOW_MENU, MAXIMIZE)
        self.wait_for_state(absent=MAXIMISED)
        self.assert_back_to_normal(mark)

    def test_about_opens_a_dialog_over_the_window(self):
        self.bed.choose_from_menu(self.window, self.bar, APP_MENU, ABOUT)
        dialog = bed.wait_until(lambda: self.bed.windows("^About Corvadel$", self.program.pid),
                                10, "the about dialog")
        self.assertEqual(len(dialog), 1)
        self.assertEqual(self.bed.x_property("WM_TRANSIENT_FOR", dialog[0]), [self.window])
        x, y, width, height = self.bed.geometry(dialog[0])
        # Its name, version and description, painted: the screenshot is there to look at.
        self.bed.wait_for_screen("about", lambda shot: len(
            shot.ink_runs((x, y, x + width, y + height), "y", gap=4)) >= 3)

        self.bed.key(dialog[0], "Escape")
        bed.wait_until(lambda: not self.bed.windows("^About Corvadel$", self.program.pid), 10,
                       "the about dialog to close")
        self.assertEqual(self.bed.windows(pid=self.program.pid), [self.window])
        self.assertTrue(self.program.running())

    # A second launch hands over to the running program, which comes to the front.

    def minimise(self):
        self.bed.key(self.window, "ctrl+m")
        self.wait_for_state(present={"HIDDEN"})

    def cover(self):
        # Another program's window, last used by the user: a separate, non-unique run.
        mark = self.bed.web.mark()
        other = self.bed.start()
        self.addCleanup(other.kill)
        covering = other.window()
        self.bed.web.wait_report(mark, page="game", event="load")
        self.bed.click(*self.centre_of(covering))
        bed.wait_until(lambda: self.bed.x_property("_NET_ACTIVE_WINDOW") == [covering], 10,
                       "the other window to be active")

    def centre_of(self, window):
        x, y, width, height = self.bed.geometry(window)
        return x + width // 2, y + height // 2

    def test_second_launch_brings_the_window_to_the_front(self):
        for way, hide in (("minimised", self.minimise), ("behind another window", self.cover)):
            with self.subTest(way):
                hide()
                self.assertNotEqual(self.bed.x_property("_NET_ACTIVE_WINDOW"), [self.window])
                second = self.bed.start(home=self.program.home, env=self.bus)
                self.assertEqual(second.wait(20), 0, second.stderr_text())
                self.wait_for_state(absent={"HIDDEN"})
                bed.wait_until(lambda: self.bed.x_property("_NET_ACTIVE_WINDOW") == [self.window],
                               10, "the window to be active")
                self.assertEqual(self.bed.x_property("_NET_CLIENT_LIST_STACKING")[-1],
                                 self.window, "on top")
                self.assert_game_fills(f"in front after being {way}", 1280, 800, self.normal)


if __name__ == "__main__":
    bed.main()
