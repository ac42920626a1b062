"""A window the player cannot see hides its page, as a browser hides a background tab,
and shows it again, with no frame painted without it, once the player can see it."""

import re
import subprocess
import time
from pathlib import Path

import bed

PAGES = Path(__file__).resolve().parent / "pages"
# The program traces each painted frame and each change of sight (out_of_sight.cpp).
TRACE = {"G_MESSAGES_DEBUG": "shell-frames"}
TRACE_LINE = re.compile(r"^shell-frames: Corvadel: (.*)$")
# What hides a window from the player, by its trace, and what shows it again.
HIDING = {"unmapped": "unmapped", "minimized": "minimized", "obscured": "obscured"}
SHOWING = {"mapped": "unmapped", "restored": "minimized", "not obscured": "obscured"}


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


class SightBed(bed.BedTestCase):
    """Each test starts a program showing a still page, under the window manager."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.bed.window_manager()
        cls.bed.web.serve(cls.bed.game_url, cls.page())

    @staticmethod
    def page():
        return (PAGES / "sight.html").read_text()

    def start(self):
        mark = self.bed.web.mark()
        self.program = self.bed.start(env=TRACE)
        self.addCleanup(self.program.kill)
        loaded = self.bed.web.wait_report(mark, page="sight", event="load")
        self.assertEqual((loaded["state"], loaded["visible"]), ("visible", True))
        self.window = self.program.window()
        bed.wait_until(lambda: "Corvadel: painted" in self.program.stderr_text(), 10,
                       "the trace of painted frames")

    def minimise(self):
        self.bed.key(self.window, "ctrl+m")

    def restore(self):
        self.bed.x("xdotool", "windowactivate", str(self.window))

    def cover(self):
        # A window as large as the screen, placed where it says, above this one.
        self.cover_window = subprocess.Popen(
            ["xmessage", "-geometry", f"{bed.SCREEN[0]}x{bed.SCREEN[1]}+0+0", "a covering window"],
            env={"DISPLAY": self.bed.display}, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.uncover)

    def uncover(self):
        if self.cover_window.poll() is None:
            self.cover_window.kill()
            self.cover_window.wait()

    def to_other_workspace(self):
        self.bed.x("xdotool", "set_desktop_for_window", str(self.window), "1")

    def to_this_workspace(self):
        self.bed.x("xdotool", "set_desktop_for_window", str(self.window), "0")



class OutOfSight(SightBed):

    def test_each_out_of_sight_state_hides_the_page_until_it_is_seen_again(self):
        self.start()
        ways = {"minimised": (self.minimise, self.restore),
                "covered": (self.cover, self.uncover),
                "on another workspace": (self.to_other_workspace, self.to_this_workspace)}
        for way, (hide, show) in ways.items():
            with self.subTest(way):
                mark = self.bed.web.mark()
                hide()
                hidden = self.bed.web.wait_report(mark, page="sight", event="visibilitychange")
                self.assertEqual((hidden["state"], hidden["hidden"], hidden["visible"]),
                                 ("hidden", True, False))

                mark = self.bed.web.mark()
                show()
                shown = self.bed.web.wait_report(mark, page="sight", event="visibilitychange")
                self.assertEqual((shown["state"], shown["hidden"]), ("visible", False))
                # The window manager may report the window covered for a moment as it
                # brings it back; the page's state follows only a lasting one.
                if not shown["visible"]:
                    self.bed.web.wait_report(mark, page="sight", event="is_visible", visible=True)
                self.bed.wait_for_screen(f"seen again after being {way}", bed.fills(
                    bed.GAME_BACKGROUND, bed.view_box(self.bed.geometry(self.window), 1280, 800)))
                self.assertEqual(len(self.bed.web.reports_where(mark, page="sight", event="visibilitychange")),
                                 1, "one visibilitychange each way")
        trace = self.program.stderr_text()
        self.assertIn("page hidden", trace)
        self.assertEqual(frames_painted_without_the_page_in_sight(trace), [],
                         "frames painted without the page while the window could be seen")

    def test_a_still_page_in_sight_stays_visible_for_a_minute(self):
        self.start()
        mark = self.bed.web.mark()
        time.sleep(60)
        self.assertEqual(self.bed.web.reports_where(mark, page="sight"), [])
        self.assertIn("Corvadel: painted", self.program.stderr_text())
        self.assertNotIn("page hidden", self.program.stderr_text())


if __name__ == "__main__":
    bed.main()
