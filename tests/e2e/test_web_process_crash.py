"""When the web content process dies, the window loads the start page again and so
the game comes back instead of a blank window; when it keeps dying, the window shows
a notice whose Retry starts again; when it dies even while the notice loads, the
notice is tried again a few times; and View > Reload leads back to the game from
the notice and from a blank view."""

import os
import signal
import time
from pathlib import Path

import bed

NOTICE_LINES = ["The Game Could Not Be Started",
                "The game's view stopped unexpectedly several times in a row.",
                "Retry"]
GAVE_UP = "the page is not loaded again until Retry"
NOTICE_LOST = "while the notice was loading"
NOTICE_RETRIED = "while the notice was loading; it is tried again in 2 s"
NOTICE_GAVE_UP = "while the notice was loading, 4 times; View > Reload starts again"


def wait_until_it_told_its_pid(pid):
    """A web process sends its pid through the socket named by its last argument, then
    closes that socket."""
    try:
        arguments = Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")
        if len(arguments) < 2:
            return  # ended: a process that has exited has no command line left
        fd = Path(f"/proc/{pid}/fd") / arguments[-2].decode()
        socket = os.readlink(fd)
    except (FileNotFoundError, ProcessLookupError):
        return  # ended, or told already

    def closed():
        try:
            return os.readlink(fd) != socket
        except FileNotFoundError:
            return True
    bed.wait_until(closed, 10, f"web process {pid} to tell its pid", interval=0.002)


def kill(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


class WebProcessCrash(bed.BedTestCase):

    def start_game(self):
        """The program on the game page, and the view's screen box."""
        mark = self.bed.web.mark()
        program = self.bed.start()
        loaded = self.bed.web.wait_report(mark, page="game", event="load")
        box = bed.view_box(self.bed.geometry(program.window()), loaded["width"], loaded["height"])
        return program, box, mark

    def crash_until_it_gives_up(self, program, mark):
        """Kills the game's process each time the game has loaded, until the program
        gives up and loads the notice. (Not sooner: the engine ends the whole program
        when a sandboxed process dies before it has even told the program its pid.)
        Returns the processes it killed."""
        def loaded_or_gave_up():
            return (GAVE_UP in program.stderr_text()
                    or self.bed.web.reports_where(mark, page="game", event="load"))
        crashes, killed = 0, set()
        while bed.wait_until(loaded_or_gave_up, 30, "a load or the program giving up") is not True:
            mark = self.bed.web.mark()
            for pid in program.web_processes():
                kill(pid)
                killed.add(pid)
            crashes += 1
            self.assertLessEqual(crashes, 6, "the program kept reloading")
        self.assertEqual(crashes, 6, "after the first load and after each of five reloads")
        return killed

    def kill_while_the_notice_loads(self, program, known):
        """Kills the web processes the program starts until one dies while the notice
        is loading; one that had shown the notice only makes the program load the
        notice again. Each is killed as soon as it has told the program its pid (the
        engine ends the program when a process dies before that). known holds the
        processes seen before, and gets these."""
        losses = len(self.stderr_lines_with(program, NOTICE_LOST))

        def new_ones():
            return [pid for pid in program.web_processes() if pid not in known]
        while len(self.stderr_lines_with(program, NOTICE_LOST)) == losses:
            started = bed.wait_until(new_ones, 30, "a web process for the notice", interval=0.005)
            for pid in started:
                wait_until_it_told_its_pid(pid)
                kill(pid)
            known.update(started)
            bed.wait_until(lambda: new_ones() or len(self.stderr_lines_with(program, NOTICE_LOST)) > losses, 10,
                           "the program to load the notice again or to tell of its loss")

    def stderr_lines_with(self, program, text):
        return [line for line in program.stderr_text().splitlines() if text in line]

    def test_game_comes_back_after_its_process_is_killed(self):
        mark = self.bed.web.mark()
        program = self.bed.start()
        self.bed.web.wait_report(mark, page="game", event="load")
        window = program.window()
        before = program.web_processes()
        self.assertEqual(len(before), 1, before)

        mark = self.bed.web.mark()
        os.kill(before[0], signal.SIGKILL)
        self.bed.web.wait_request(self.bed.game_url, mark)
        loaded = self.bed.web.wait_report(mark, page="game", event="load")
        self.assertEqual(loaded["href"], self.bed.game_url)
        self.assertTrue(program.running())
        after = program.web_processes()
        self.assertEqual(len(after), 1, after)
        self.assertNotEqual(after, before)

        box = bed.view_box(self.bed.geometry(window), loaded["width"], loaded["height"])
        self.bed.wait_for_screen("game-after-crash", bed.fills(bed.GAME_BACKGROUND, box))

    def test_a_process_that_keeps_dying_ends_on_a_notice_and_retry_brings_the_game_back(self):
        program, box, mark = self.start_game()
        window = program.window()
        self.crash_until_it_gives_up(program, mark)

        notice = self.bed.wait_for_screen("crash-notice", bed.fills(bed.NOTICE_BACKGROUND, box))
        button = bed.notice_button(self, notice, box)
        self.assertEqual(self.bed.copied_lines(window), NOTICE_LINES)
        time.sleep(2)
        self.assertEqual(len(program.web_processes()), 1, "the notice's process, left alone")
        self.assertEqual(len(self.stderr_lines_with(program, GAVE_UP)), 1, program.stderr_text())

        mark = self.bed.web.mark()
        self.bed.click((button[0] + button[2]) // 2, (button[1] + button[3]) // 2)
        self.bed.web.wait_report(mark, page="game", event="load")
        self.bed.wait_for_screen("game-after-retry", bed.fills(bed.GAME_BACKGROUND, box))

        # A fresh budget: one more crash brings the game straight back.
        mark = self.bed.web.mark()
        for pid in program.web_processes():
            kill(pid)
        self.bed.web.wait_report(mark, page="game", event="load")
        self.bed.wait_for_screen("game-after-one-more-crash", bed.fills(bed.GAME_BACKGROUND, box))
        self.bed.key(window, "ctrl+q")
        self.assertEqual(program.wait(20), 0, program.stderr_text())


    def test_a_notice_whose_process_dies_is_shown_a_moment_later_and_ctrl_r_leads_back(self):
        program, box, mark = self.start_game()
        window = program.window()
        known = self.crash_until_it_gives_up(program, mark)
        self.kill_while_the_notice_loads(program, known)

        self.bed.wait_for_screen("notice-after-its-process-died", bed.fills(bed.NOTICE_BACKGROUND, box))
        self.assertEqual(len(self.stderr_lines_with(program, NOTICE_RETRIED)), 1, program.stderr_text())
        self.assertEqual(self.bed.copied_lines(window), NOTICE_LINES)

        mark = self.bed.web.mark()
        self.bed.key(window, "ctrl+r")
        self.bed.web.wait_report(mark, page="game", event="load")
        self.bed.wait_for_screen("game-after-ctrl-r", bed.fills(bed.GAME_BACKGROUND, box))

    def test_when_not_even_the_notice_can_load_the_window_waits_and_f5_leads_back(self):
        program, box, mark = self.start_game()
        window = program.window()
        known = self.crash_until_it_gives_up(program, mark)
        for _ in range(4):  # the notice, then each of its three retries
            self.kill_while_the_notice_loads(program, known)
        bed.wait_until(lambda: self.stderr_lines_with(program, NOTICE_GAVE_UP), 10, "the program to give up")

        time.sleep(3)  # longer than a retry's delay: nothing more is tried unasked
        self.assertEqual(program.web_processes(), [])
        self.assertEqual(len(self.stderr_lines_with(program, NOTICE_RETRIED)), 3, program.stderr_text())
        self.assertEqual(len(self.stderr_lines_with(program, NOTICE_GAVE_UP)), 1, program.stderr_text())
        self.bed.screenshot("nothing-shown")
        self.assertTrue(program.running())

        mark = self.bed.web.mark()
        self.bed.key(window, "F5")
        self.bed.web.wait_report(mark, page="game", event="load")
        self.bed.wait_for_screen("game-after-f5", bed.fills(bed.GAME_BACKGROUND, box))

        # A fresh budget: one more crash brings the game straight back.
        mark = self.bed.web.mark()
        for pid in program.web_processes():
            kill(pid)
        self.bed.web.wait_report(mark, page="game", event="load")


if __name__ == "__main__":
    bed.main()
