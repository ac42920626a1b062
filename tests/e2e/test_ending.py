"""Ending the program loses nothing: whichever way it ends, each page gets its
pagehide and visibilitychange events, what it saves or sends then arrives, and the
process ends with status 0 soon after the request, even when a page misbehaves."""

import os
import signal
import time

import bed

# What the program must keep to: it is gone within a second of being asked to end.
# It waits less than half of that itself; the rest is room for a loaded machine,
# since the time runs from just before the key or signal is sent until the
# process is reaped.
ENDING_BOUND = 1.0
# The engine's helper processes end as soon as they notice the program is gone...
TREE_GONE_WITHIN = 5
# ...except a web process stuck in a page's endless loop: the engine's own
# watchdog ends that one some seconds later.
STUCK_TREE_GONE_WITHIN = 20

# Each way of asking the program to end, given the bed, the program and its
# window, which has the focus.
WAYS = {
    "Ctrl+Q": lambda bed_, program, window: bed_.x("xdotool", "key", "--clearmodifiers", "ctrl+q"),
    "close request": lambda bed_, program, window: bed_.request_close(window),
    "SIGTERM": lambda bed_, program, window: os.kill(program.pid, signal.SIGTERM),
    "SIGINT": lambda bed_, program, window: os.kill(program.pid, signal.SIGINT),
}


def end(bed_, program, way):
    """Asks the program to end the given way; returns its exit status, the seconds it
    took to end and the processes of its tree just before."""
    window = program.window()
    bed_.x("xdotool", "windowfocus", "--sync", str(window))
    tree = program.tree()
    started = time.monotonic()
    WAYS[way](bed_, program, window)
    status = program.wait(20)
    return status, time.monotonic() - started, tree


def run_only_when_idle(tree):
    """Lets the main threads of tree, where a page's scripts run, take only a processor
    that nothing else wants."""
    for pid in tree:
        try:
            os.sched_setscheduler(pid, os.SCHED_IDLE, os.sched_param(0))
        except ProcessLookupError:
            pass  # ended


def wait_until_gone(bed_, tree, timeout):
    def gone():
        bed_.reap()
        return not [pid for pid in tree if os.path.exists(f"/proc/{pid}")]
    bed.wait_until(gone, timeout, f"the program's processes {tree} to end")


class LastWords(bed.BedTestCase):
    """A page that saves on its way out, ended each way in turn with one home."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.bed.web.serve_page(cls.bed.game_url, "farewell.html")

    def start_on(self, home, saved):
        """Starts the program on home, where the page must find saved: what the run
        before saved on its way out. Returns the run and what this page will save."""
        mark = self.bed.web.mark()
        program = self.bed.start(home=home)
        loaded = self.bed.web.wait_report(mark, page="farewell", event="load")
        self.assertEqual(loaded["stored"], saved, "the value saved on the way out is gone")
        return program, loaded["token"]

    def test_each_way_keeps_what_the_page_saved_and_sent(self):
        web = self.bed.web
        program, token = self.start_on(None, saved=None)
        for way in WAYS:
            with self.subTest(way=way):
                try:
                    ended = web.mark()
                    status, took, tree = end(self.bed, program, way)
                    self.assertEqual(status, 0, program.stderr_text())
                    self.assertLess(took, self.bed.scaled(ENDING_BOUND))
                    for event in ("pagehide fetch", "pagehide beacon", "visibilitychange"):
                        web.wait_report(ended, timeout=1, page="farewell", event=event, token=token)
                    wait_until_gone(self.bed, tree, TREE_GONE_WITHIN)
                finally:
                    # The next way has a program to end even where this one failed a check.
                    program, token = self.start_on(program.home, saved=token)


class StubbornPage(bed.BedTestCase):
    """A page that asks to stay and whose pagehide handler never returns."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.bed.web.serve_page(cls.bed.game_url, "stubborn.html")

    def test_the_program_still_ends_in_time_without_asking(self):
        stuck = []  # each run's tree, and when it must be gone
        for way in ("Ctrl+Q", "close request", "SIGTERM"):
            with self.subTest(way=way):
                mark = self.bed.web.mark()
                program = self.bed.start()
                self.bed.web.wait_report(mark, page="stubborn", event="load")
                window = program.window()
                # A page may only ask to stay once the player has used it.
                x, y, width, height = self.bed.geometry(window)
                self.bed.click(x + width // 2, y + height // 2)

                ended = self.bed.web.mark()
                status, took, tree = end(self.bed, program, way)
                self.assertEqual(status, 0, program.stderr_text())
                self.assertLess(took, self.bed.scaled(ENDING_BOUND))
                self.bed.web.wait_report(ended, timeout=1, page="stubborn", event="pagehide")
                # Its web process spins in the page's loop until the engine's watchdog
                # ends it; meanwhile it takes no time from the next run's ending.
                run_only_when_idle(tree)
                stuck.append((tree, time.monotonic() - took + STUCK_TREE_GONE_WITHIN))
        for tree, deadline in stuck:
            wait_until_gone(self.bed, tree, deadline - time.monotonic())


if __name__ == "__main__":
    bed.main()
