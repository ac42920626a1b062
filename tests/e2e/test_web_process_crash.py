"""When the web content process dies, the window loads the start page again and so
the game comes back instead of a blank window; when it keeps dying, the window shows
a notice whose Retry starts again."""

import os
import signal
import time

import bed

NOTICE_LINES = ["The Game Could Not Be Started",
                "The game's view stopped unexpectedly several times in a row.",
                "Retry"]
GAVE_UP = "the page is not loaded again until Retry"


def kill(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


class WebProcessCrash(bed.BedTestCase):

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
        mark = self.bed.web.mark()
        program = self.bed.start()
        loaded = self.bed.web.wait_report(mark, page="game", event="load")
        window = program.window()
        box = bed.view_box(self.bed.geometry(window), loaded["width"], loaded["height"])

        # The game's process dies each time the game has loaded, until the program gives
        # up. (Not sooner: the engine ends the whole program when a sandboxed process dies
        # before it has even told the program its pid.)
        def loaded_or_gave_up():
            return (GAVE_UP in program.stderr_text()
                    or self.bed.web.reports_where(mark, page="game", event="load"))
        crashes = 0
        while bed.wait_until(loaded_or_gave_up, 30, "a load or the program giving up") is not True:
            mark = self.bed.web.mark()
            for pid in program.web_processes():
                kill(pid)
            crashes += 1
            self.assertLessEqual(crashes, 6, "the program kept reloading")
        self.assertEqual(crashes, 6, "after the first load and after each of five reloads")

        notice = self.bed.wait_for_screen("crash-notice", bed.fills(bed.NOTICE_BACKGROUND, box))
        button = bed.notice_button(self, notice, box)
        self.assertEqual(self.bed.copied_lines(window), NOTICE_LINES)
        time.sleep(2)
        self.assertEqual(len(program.web_processes()), 1, "the notice's process, left alone")
        gave_up = [line for line in program.stderr_text().splitlines() if GAVE_UP in line]
        self.assertEqual(len(gave_up), 1, program.stderr_text())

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


if __name__ == "__main__":
    bed.main()
