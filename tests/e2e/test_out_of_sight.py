"""A window the player cannot see hides its page, as a browser hides a background tab,
and shows it again, with no frame painted without it, once the player can see it; a
window the player can see or hear keeps its page visible. Under an X11 window manager
and on a headless Wayland compositor."""

import os
import re
import subprocess
import time
from pathlib import Path

import bed
from compositor import SHOWN_WORKSPACE

PAGES = Path(__file__).resolve().parent / "pages"
# The program's application id (src/settings.cpp), under which it offers its window's actions.
IDENTIFIER = "com.corvadel.desktop"
# The program traces each painted frame and each change of sight (out_of_sight.cpp).
TRACE = {"G_MESSAGES_DEBUG": "shell-frames"}
TRACE_LINE = re.compile(r"^shell-frames: Corvadel: (.*)$")
# What hides a window from the player, by its trace, and what shows it again; on Wayland
# the window learns it from frames that stop and come again.
HIDING = {"unmapped": "unmapped", "minimized": "minimized", "obscured": "obscured", "out of sight": "no frames"}
SHOWING = {"mapped": "unmapped", "restored": "minimized", "not obscured": "obscured", "in sight": "no frames"}
# How long each situation in which the player sees the window is held: long enough for a
# still page to be asked for frames ever less often, up to the longest wait between asks.
HELD_IN_SIGHT = 20
# Out of sight this long, a page is hidden unless it is audible: within 3.3 s on Wayland,
# where a window whose page has drawn nothing for a while asks for a frame every 2.4 s.
HELD_OUT_OF_SIGHT = 5


def frames_painted_without_the_page_in_sight(text):
    """The trace's lines of frames painted without the page while the window could be
    seen: each one a blank frame the player saw."""
    out_of_sight, blank = set(), []
    for number, line in enumerate(text.splitlines(), 1):
        match = TRACE_LINE.search(line)
        if not match:
            continue
        what = match.group(1)
        if what in HIDING:
            out_of_sight.add(HIDING[what])
        elif what in SHOWING:
            out_of_sight.discard(SHOWING[what])
        elif what == "painted without the page" and not out_of_sight:
            blank.append(number)
    return blank


class SightTests:
    """Each test starts a program showing a still page; the test cases built on these
    say where, and how the player hides and shows its window there."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.bed.web.serve(cls.bed.game_url, cls.page())

    @staticmethod
    def page(sound=False):
        page = (PAGES / "sight.html").read_text()
        return page.replace("const SOUND = false;", "const SOUND = true;") if sound else page

    def start(self, env=None):
        mark = self.bed.web.mark()
        home = self.bed.new_home()
        bed.lay_out_home(home)
        self.program = self.bed.start(home=home, env={**TRACE, **self.display_environment(home), **(env or {})})
        self.addCleanup(self.program.kill)
        loaded = self.bed.web.wait_report(mark, page="sight", event="load")
        self.assertEqual((loaded["state"], loaded["visible"]), ("visible", True))
        self.window = self.find_window()
        bed.wait_until(lambda: "Corvadel: painted" in self.program.stderr_text(), 10,
                       "the trace of painted frames")

    def hide_and_show(self, hide, show):
        """Hides the window and shows it again, checking that the page is told each time;
        returns the mark before it was shown."""
        mark = self.bed.web.mark()
        hide()
        hidden = self.bed.web.wait_report(mark, page="sight", event="visibilitychange")
        self.assertEqual((hidden["state"], hidden["hidden"], hidden["visible"]), ("hidden", True, False))

        mark = self.bed.web.mark()
        show()
        shown = self.bed.web.wait_report(mark, page="sight", event="visibilitychange")
        self.assertEqual((shown["state"], shown["hidden"]), ("visible", False))
        # The window manager may report the window covered for a moment as it brings it
        # back; the page's state follows only a lasting one.
        if not shown["visible"]:
            self.bed.web.wait_report(mark, page="sight", event="is_visible", visible=True)
        return mark

    def assert_no_blank_frame(self):
        trace = self.program.stderr_text()
        self.assertIn("page hidden", trace)
        self.assertEqual(frames_painted_without_the_page_in_sight(trace), [],
                         "frames painted without the page while the window could be seen")

    def assert_page_left_alone(self, what, seconds, **report):
        """Waits seconds and checks that the page was not hidden, nor reported anything
        (or anything that matches report)."""
        mark, traced = self.bed.web.mark(), len(self.program.stderr_text())
        time.sleep(seconds)
        self.assertEqual(self.bed.web.reports_where(mark, page="sight", **report), [], what)
        self.assertNotIn("page hidden", self.program.stderr_text()[traced:], what)

    def in_sight_situations(self):
        """Where the player sees the window, each with what enters it, a check that it is
        in it, and what leaves it."""
        return {"shown": (None, None, None),
                "full screen": (lambda: self.full_screen(True), self.is_full_screen,
                                lambda: self.full_screen(False))}

    def test_a_still_page_in_sight_stays_visible(self):
        self.start()
        for situation, (enter, entered, leave) in self.in_sight_situations().items():
            with self.subTest(situation):
                if enter:
                    enter()
                    bed.wait_until(entered, 10, situation)
                self.assert_page_left_alone(situation, HELD_IN_SIGHT)
                if leave:
                    leave()
                    bed.wait_until(lambda: not entered(), 10, f"the end of {situation}")
        self.assertIn("Corvadel: painted", self.program.stderr_text())

    def test_a_page_the_player_hears_stays_visible_out_of_sight_until_silent(self):
        self.addCleanup(self.bed.web.serve, self.bed.game_url, self.page())
        self.bed.web.serve(self.bed.game_url, self.page(sound=True))
        self.start(env=self.bed.sound_server())
        mark = self.bed.web.mark()
        self.press("space")
        self.bed.web.wait_report(mark, page="sight", event="playing")
        bed.wait_until(lambda: "Corvadel: audible" in self.program.stderr_text(), 10, "the page to be audible")
        self.hide()
        # window.is_visible answers false meanwhile, which the page reports.
        self.assert_page_left_alone("an audible page out of sight", HELD_OUT_OF_SIGHT, event="visibilitychange")
        self.show()

        self.silence()
        bed.wait_until(lambda: "Corvadel: not audible" in self.program.stderr_text(), 10, "the page to be silent")
        self.hide_and_show(self.hide, self.show)


class OutOfSightOnX11(SightTests, bed.BedTestCase):
    """Under openbox, a window manager that does not composite."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.bed.window_manager()

    def display_environment(self, home):
        return {}

    def find_window(self):
        return self.program.window()

    def press(self, keys):
        self.bed.key(self.window, keys)

    def in_sight_situations(self):
        return {**super().in_sight_situations(),
                "under a modal dialog": (self.open_dialog, self.dialog_is_open, lambda: self.press("Escape"))}

    def open_dialog(self):
        """Opens the Clear Game Data dialog from the Help menu with the keyboard."""
        self.press("alt+h")
        self.press("l")

    def full_screen(self, on):
        self.press("F11")  # which turns it on and off

    def silence(self):
        """Mutes the window (View menu)."""
        self.press("ctrl+shift+m")

    def dialog_is_open(self):
        return bool(self.bed.popups(self.window))

    def is_full_screen(self):
        return "FULLSCREEN" in self.bed.window_state(self.window)

    def minimise(self):
        self.press("ctrl+m")

    def restore(self):
        self.bed.x("xdotool", "windowactivate", str(self.window))

    def hide(self):
        """Covers the window: the one way out of sight here that the program judges itself.
        A window minimized or on another workspace is unmapped, which the engine takes for
        hidden whatever the page plays."""
        # A window as large as the screen, placed where it says, above this one.
        self.cover_window = subprocess.Popen(
            ["xmessage", "-geometry", f"{bed.SCREEN[0]}x{bed.SCREEN[1]}+0+0", "a covering window"],
            env={"DISPLAY": self.bed.display}, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.show)

    def show(self):
        if self.cover_window.poll() is None:
            self.cover_window.kill()
            self.cover_window.wait()

    def to_other_workspace(self):
        self.bed.x("xdotool", "set_desktop_for_window", str(self.window), "1")

    def to_this_workspace(self):
        self.bed.x("xdotool", "set_desktop_for_window", str(self.window), "0")

    def test_each_out_of_sight_state_hides_the_page_until_it_is_seen_again(self):
        self.start()
        ways = {"minimised": (self.minimise, self.restore),
                "covered": (self.hide, self.show),
                "on another workspace": (self.to_other_workspace, self.to_this_workspace)}
        for way, (hide, show) in ways.items():
            with self.subTest(way):
                mark = self.hide_and_show(hide, show)
                self.bed.wait_for_screen(f"seen again after being {way}", bed.fills(
                    bed.GAME_BACKGROUND, bed.view_box(self.bed.geometry(self.window), 1280, 800)))
                self.assertEqual(len(self.bed.web.reports_where(mark, page="sight", event="visibilitychange")),
                                 1, "one visibilitychange each way")
        self.assert_no_blank_frame()


class OutOfSightOnWayland(SightTests, bed.BedTestCase):
    """On sway, headless: a compositor that stops sending frames to a window out of sight
    and tells it nothing else."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.compositor = cls.bed.wayland_compositor()
        cls.bus = {"DBUS_SESSION_BUS_ADDRESS": cls.bed.session_bus()}
        cls.set_screen_reader_running(False)

    @classmethod
    def set_screen_reader_running(cls, running):
        """Says on the accessibility bus whether a screen reader runs, as one does."""
        subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                        "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "ScreenReaderEnabled",
                        f"<{str(running).lower()}>"], env={**os.environ, **cls.bus}, check=True, capture_output=True)

    def setUp(self):
        self.compositor.show_workspace(SHOWN_WORKSPACE)

    def display_environment(self, home):
        return {**self.compositor.program_environment(home / "runtime"), **self.bus}

    def find_window(self):
        return self.compositor.window(self.program.pid, bed.wait_until)

    def press(self, key):
        self.compositor.type_keys("-k", key)

    def choose(self, action):
        """Chooses a menu item by its window action, as a desktop's own menus do over the
        session bus: the keys typed here reach the page, never the window's shortcuts."""
        subprocess.run(["gdbus", "call", "--session", "--dest", IDENTIFIER, "--object-path",
                        f"/{IDENTIFIER.replace('.', '/')}/window/1", "--method", "org.gtk.Actions.Activate",
                        action, "[]", "{}"], env={**os.environ, **self.bus}, check=True, capture_output=True)

    def in_sight_situations(self):
        return {**super().in_sight_situations(),
                "under a modal dialog": (lambda: self.choose("clear-data"), self.dialog_is_open, self.close_dialog)}

    def dialog_is_open(self):
        return len(self.compositor.windows(self.program.pid)) == 2

    def close_dialog(self):
        for node in self.compositor.windows(self.program.pid):
            if node["id"] != self.window:
                self.compositor.command(f"[con_id={node['id']}] kill")

    def full_screen(self, on):
        self.choose("fullscreen")  # which turns it on and off

    def silence(self):
        self.choose("mute")

    def is_full_screen(self):
        return any(node["fullscreen_mode"] for node in self.compositor.windows(self.program.pid))

    def hide(self):
        self.compositor.show_workspace("2")

    def show(self):
        self.compositor.show_workspace(SHOWN_WORKSPACE)

    def test_a_page_stays_visible_out_of_sight_while_a_screen_reader_runs(self):
        # A player who listens may have the screen off or locked, which stops the frames.
        self.addCleanup(self.set_screen_reader_running, False)
        self.set_screen_reader_running(True)
        self.start()
        self.hide()
        bed.wait_until(lambda: "Corvadel: out of sight" in self.program.stderr_text(), 10, "the frames to stop")
        self.assert_page_left_alone("out of sight with a screen reader", HELD_OUT_OF_SIGHT, event="visibilitychange")

        # Once the screen reader stops, the window still out of sight hides its page.
        mark = self.bed.web.mark()
        self.set_screen_reader_running(False)
        hidden = self.bed.web.wait_report(mark, page="sight", event="visibilitychange")
        self.assertEqual(hidden["state"], "hidden")

    def test_each_out_of_sight_state_hides_the_page_until_it_is_seen_again(self):
        self.start()
        ways = {"on another workspace": (self.hide, self.show),
                "in the scratchpad": (lambda: self.compositor.to_scratchpad(self.window),
                                      lambda: self.compositor.from_scratchpad(self.window))}
        for way, (hide, show) in ways.items():
            with self.subTest(way):
                mark = self.hide_and_show(hide, show)
                self.assert_page_left_alone(f"seen again after being {way}", 2)
                self.assertEqual(len(self.bed.web.reports_where(mark, page="sight", event="visibilitychange")),
                                 1, "one visibilitychange each way")
        self.assert_no_blank_frame()


if __name__ == "__main__":
    bed.main()
