"""The window opens as the player left it, across real restarts with one home: its size,
whether it was maximized, its position, the zoom and the sound. Whatever the state file
says, the window fits the screen; and a home that cannot be written, or a full disk, does
not stop the game."""

import os
import signal

import bed

# Mounts a full home and a read-only one, which an ordinary user may do only inside the
# bed's user namespace: e2e.ordinary_user also runs this test as an ordinary user.
ALSO_AS_ORDINARY_USER = True
IDENTIFIER = "com.corvadel.desktop"
# Where the menu bar shows what the tests click, counted from 0 (titles, then lines).
VIEW_MENU, RELOAD, MUTE = 3, 0, 4
WINDOW_MENU, ZOOM = 4, 1
MAXIMISED = {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"}
FIRST_START = (1280, 800)  # the web view's size at a first start
WAYS_OF_ENDING = ("ctrl+q", "close", "SIGTERM")


def on_screen(geometry):
    x, y, width, height = geometry
    return x >= 0 and y >= 0 and x + width <= bed.SCREEN[0] and y + height <= bed.SCREEN[1]


class Restarts(bed.BedTestCase):
    """Runs of the program one after another on one home, under a window manager."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.bed.window_manager()

    def start(self, home=None):
        """Starts the program and waits for the game; returns the run, its window and
        the game's load report."""
        mark = self.bed.web.mark()
        program = self.bed.start(home=home)
        self.addCleanup(program.kill)
        loaded = self.bed.web.wait_report(mark, page="game", event="load")
        return program, program.window(), loaded

    def end(self, program, window, way="ctrl+q"):
        if way == "ctrl+q":
            self.bed.key(window, "ctrl+q")
        elif way == "close":
            self.bed.request_close(window)
        else:
            program.process.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait(20), 0, program.stderr_text())

    def restart(self, program, window, way="ctrl+q"):
        self.end(program, window, way)
        return self.start(program.home)

    def wait_for_state(self, window, present=frozenset(), absent=frozenset()):
        def probe():
            state = self.bed.window_state(window)
            return present <= state and not absent & state
        bed.wait_until(probe, 10, f"window state with {present} and without {absent}")

    def wait_for_width(self, mark, width):
        """Waits for the game to report an innerWidth within a pixel of width (zoom
        levels such as 110 % do not divide the window evenly)."""
        def probe():
            resized = self.bed.web.reports_where(mark, page="game", event="resize")
            return resized and abs(resized[-1]["width"] - width) <= 1
        bed.wait_until(probe, 10, f"the game to be {width} CSS pixels wide")

    def state_file(self, home):
        return home / "state" / IDENTIFIER / "window-main.ini"


class Geometry(Restarts):

    def test_size_is_found_again_after_each_way_of_ending(self):
        program, window, loaded = self.start()
        self.assertEqual((loaded["width"], loaded["height"]), FIRST_START, "a first start")
        for number, way in enumerate(WAYS_OF_ENDING):
            with self.subTest(way=way):
                size = (1000 + 40 * number, 700 + 30 * number)
                self.bed.resize(window, *size)
                self.assertEqual(self.bed.settled_geometry(window)[2:], size)
                program, window, loaded = self.restart(program, window, way)
                self.assertEqual(self.bed.settled_geometry(window)[2:], size)
                self.assertEqual(loaded["width"], size[0])

    def test_maximized_window_opens_maximized_and_keeps_its_normal_size(self):
        program, window, loaded = self.start()
        normal = self.bed.settled_geometry(window)
        bar = normal[3] - loaded["height"]
        self.bed.choose_from_menu(window, bar, WINDOW_MENU, ZOOM)
        self.wait_for_state(window, present=MAXIMISED)

        program, window, _ = self.restart(program, window)
        self.wait_for_state(window, present=MAXIMISED)
        self.bed.screenshot("maximized again")
        self.bed.choose_from_menu(window, bar, WINDOW_MENU, ZOOM)
        self.wait_for_state(window, absent=MAXIMISED)
        self.assertEqual(self.bed.settled_geometry(window)[2:], normal[2:])

    def test_full_screen_is_not_brought_back(self):
        program, window, _ = self.start()
        normal = self.bed.settled_geometry(window)
        self.bed.key(window, "F11")
        self.wait_for_state(window, present={"FULLSCREEN"})
        program, window, _ = self.restart(program, window)
        self.assertEqual(self.bed.settled_geometry(window)[2:], normal[2:])
        self.assertFalse({"FULLSCREEN", *MAXIMISED} & self.bed.window_state(window))

    def test_position_is_found_again(self):
        program, window, _ = self.start()
        centred = self.bed.settled_geometry(window)
        self.bed.move(window, 150, 90)
        moved = self.bed.settled_geometry(window)
        self.assertNotEqual(moved[:2], centred[:2])
        program, window, _ = self.restart(program, window)
        self.assertEqual(self.bed.settled_geometry(window), moved)

    def test_the_window_fits_the_screen_whatever_the_file_says(self):
        # What each file holds in its Window group besides the zoom and sound, and the
        # web view's least size then.
        cases = {
            "beyond every monitor": ("width=1100\nheight=700\nx=5000\ny=4000\n", (1100, 650)),
            "larger than the screen": ("width=5000\nheight=4000\nx=0\ny=0\n", (1900, 950)),
            "smaller than the minimum": ("width=200\nheight=100\nx=10\ny=10\n", (800, 600)),
            "damaged": ("width=1100\nheight=", FIRST_START),
        }
        for name, (window_keys, least) in cases.items():
            with self.subTest(name):
                home = self.bed.new_home()
                path = self.state_file(home)
                path.parent.mkdir(parents=True)
                path.write_text(f"[Window]\n{window_keys}maximized=false\nzoom=100\nmuted=false\n")
                program, window, loaded = self.start(home)
                geometry = self.bed.settled_geometry(window)
                self.bed.screenshot(name)
                self.assertTrue(on_screen(geometry), geometry)
                self.assertGreaterEqual(loaded["width"], least[0])
                self.assertGreaterEqual(loaded["height"], least[1])
                if name != "larger than the screen":  # the others fit as they are
                    self.assertLess(geometry[2], least[0] + 10)
                self.end(program, window)


class ZoomAndSound(Restarts):

    def test_zoom_steps_and_holds_for_every_page_across_a_restart(self):
        program, window, loaded = self.start()
        x, y, width, height = self.bed.settled_geometry(window)
        steps = [("ctrl+plus", 1280 / 1.1), ("ctrl+equal", 1024), ("ctrl+minus", 1280 / 1.1),
                 ("ctrl+0", 1280), ("wheel up", 1280 / 1.1), ("wheel up", 1024)]
        for keys, expected in steps:
            with self.subTest(keys=keys):
                mark = self.bed.web.mark()
                if keys == "wheel up":
                    self.bed.x("xdotool", *self.bed.pointer_to(x + width // 2, y + height // 2),
                               "keydown", "ctrl", "click", "4", "keyup", "ctrl")
                else:
                    self.bed.key(window, keys)
                self.wait_for_width(mark, expected)
        # The start page and then the game open at the same 125 %.
        program, window, loaded = self.restart(program, window)
        self.assertEqual(loaded["width"], 1024)

    def mute_is_checked(self, program, window, bar):
        """Whether the View menu shows a mark inside Mute's check box, which sits left of
        where the menu's labels begin."""
        box, lines = self.bed.open_menu(window, bar, VIEW_MENU, MUTE)
        shot = self.bed.screenshot("view menu")
        label = shot.ink_runs((box[0], lines[RELOAD][0], box[2], lines[RELOAD][1] + 1), "x", gap=3)[0][0]
        beside_mute = (box[0], lines[MUTE][0] - 3, label - 1, lines[MUTE][1] + 3)
        [(left, right)] = shot.ink_runs(beside_mute, "x", gap=30)
        [(top, bottom)] = shot.ink_runs(beside_mute, "y", gap=30)
        inside_outline = (left + 3, top + 3, right - 3, bottom - 3)
        self.bed.x("xdotool", "key", "Escape")
        bed.wait_until(lambda: self.bed.windows(".*", program.pid) == [window], 10, "the menu to close")
        return shot.shaded(inside_outline) > 5

    def test_mute_is_kept_and_shown_checked(self):
        program, window, loaded = self.start()
        bar = self.bed.settled_geometry(window)[3] - loaded["height"]
        self.assertFalse(self.mute_is_checked(program, window, bar))
        self.bed.key(window, "ctrl+shift+m")
        # Shown at once, in a window that Ctrl+Shift+M, unlike Ctrl+M, leaves on screen.
        self.assertTrue(self.mute_is_checked(program, window, bar))
        program, window, loaded = self.restart(program, window)
        self.assertTrue(self.mute_is_checked(program, window, bar))


class UnwritableHome(Restarts):

    def test_a_read_only_home_plays_and_remembers_nothing(self):
        home = self.bed.new_home()
        for name in ("data", "cache", "state"):
            (home / name).mkdir()
            self.bed.make_read_only(home / name)
        program, window, _ = self.start(home)
        self.bed.resize(window, 1000, 700)
        self.bed.settled_geometry(window)
        self.end(program, window)
        said = program.stderr_text()
        self.assertEqual(said.count("are not remembered"), 1, said)
        self.assertEqual(said.count("kept in memory for this run"), 1, said)
        self.assertEqual(list((home / "state").iterdir()), [])
        _, _, loaded = self.start(home)
        self.assertEqual((loaded["width"], loaded["height"]), FIRST_START)

    def test_a_full_disk_plays_on_website_data_kept_in_memory(self):
        home = self.bed.new_home()
        self.bed.mount_small_home(home, "64m")
        # A run with room stores a login.
        mark = self.bed.web.mark()
        program, window, _ = self.start(home)
        self.bed.web.wait_report(mark, page="game", event="saved")
        self.end(program, window)

        # To the last byte: not even Mesa's shader cache, beside the website data, has room.
        self.bed.fill(home)
        self.assertEqual(os.statvfs(home).f_bavail, 0)
        mark = self.bed.web.mark()
        program, window, loaded = self.start(home)
        self.bed.web.wait_report(mark, page="game", event="saved")
        self.assertEqual(loaded["cookie"], "", "the stored login is not used on a full disk")
        # The game goes on playing: a reload loads it again in the same web process.
        mark = self.bed.web.mark()
        self.bed.key(window, "ctrl+r")
        self.bed.web.wait_report(mark, page="game", event="saved")
        self.end(program, window)
        said = program.stderr_text()
        self.assertEqual(said.count("kept in memory for this run"), 1, said)
        self.assertNotIn("web content process", said, "no crash, no notice")

        (home / "filler").unlink()
        program, window, loaded = self.start(home)
        self.assertIn("session=kept", loaded["cookie"], "the stored login, untouched")
        self.end(program, window)


class LinkedFolders(Restarts):
    """The program's own folders reached through symbolic links: the links and what they
    point to are left alone, and the game plays without them."""

    def test_linked_state_and_data_folders_are_left_alone(self):
        home = self.bed.new_home()
        bed.lay_out_home(home)
        targets = {}
        for name, contents in (("state", "[Window]\nwidth=1100\nheight=700\nmaximized=false\n"
                                          "zoom=100\nmuted=false\n"), ("data", "kept\n")):
            target = self.bed.folder / f"elsewhere-{name}"
            target.mkdir()
            (target / "window-main.ini").write_text(contents)
            target.chmod(0o755)
            (target / "window-main.ini").chmod(0o644)
            (home / name / IDENTIFIER).symlink_to(target)
            targets[target] = contents

        program, window, loaded = self.start(home)
        self.assertEqual((loaded["width"], loaded["height"]), FIRST_START, "the linked state unread")
        self.bed.web.wait_report(page="game", event="saved")
        self.bed.resize(window, 1000, 700)
        self.bed.settled_geometry(window)
        self.end(program, window)

        said = program.stderr_text()
        lines = said.splitlines()
        for folder, outcome in (("state", "are not remembered"), ("data", "kept in memory for this run")):
            with self.subTest(folder):
                link = home / folder / IDENTIFIER
                self.assertEqual([line for line in lines if outcome in line],
                                 [line for line in lines if f"{link} is a symbolic link" in line], said)
                self.assertEqual(said.count(outcome), 1, said)
        for target, contents in targets.items():
            self.assertEqual(oct(target.stat().st_mode & 0o777), "0o755")
            self.assertEqual([p.name for p in target.iterdir()], ["window-main.ini"])
            self.assertEqual((target / "window-main.ini").read_text(), contents)


if __name__ == "__main__":
    bed.main()
