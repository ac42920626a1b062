"""When the web content process dies, the window loads the start page again and so
the game comes back instead of a blank window."""

import os
import signal

import bed


class WebProcessCrash(bed.BedTestCase):

    def test_game_comes_back_after_its_process_is_killed(self):
        program = self.bed.start()
        self.bed.web.wait_report(page="game", event="load")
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


if __name__ == "__main__":
    bed.main()
