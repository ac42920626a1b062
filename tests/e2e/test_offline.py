"""With the game unreachable the start page shows its offline notice; Retry recovers."""

import time

import bed

NOTICE_LINES = ["No Internet Connection",
                "Corvadel requires an internet connection to play.",
                "Retry"]


class Offline(bed.BedTestCase):

    def test_notice_after_ten_seconds_then_retry_brings_the_game(self):
        self.bed.set_game_online(False)
        program = self.bed.start()
        window = program.window()
        box = bed.view_box(self.bed.geometry(window), 1280, 800)
        shows_notice = bed.fills(bed.NOTICE_BACKGROUND, box)

        # The page's timer starts after the program does, so nothing before 10 s.
        bed.wait_until(lambda: time.time() > program.started + 7, 10, "7 s after start")
        early = self.bed.screenshot("before-ten-seconds")
        if early.taken < program.started + 9.9:
            self.assertFalse(shows_notice(early), "the notice came before 10 s")

        notice = self.bed.wait_for_screen("offline-notice", shows_notice, timeout=30)
        self.assertLess(notice.taken - program.started, 20, "the notice came much after 10 s")
        button = bed.notice_button(self, notice, box)
        self.assertEqual(self.bed.copied_lines(window), NOTICE_LINES)

        # It stays up while the game is away.
        time.sleep(3)
        self.assertTrue(shows_notice(self.bed.screenshot()), "the notice went away by itself")

        self.bed.set_game_online(True)
        mark = self.bed.web.mark()
        self.bed.click((button[0] + button[2]) // 2, (button[1] + button[3]) // 2)
        self.bed.web.wait_request(self.bed.game_url, mark)
        self.bed.web.wait_report(mark, page="game", event="load")
        self.bed.wait_for_screen("game-after-retry", bed.fills(bed.GAME_BACKGROUND, box))
        self.assertTrue(program.running())


if __name__ == "__main__":
    bed.main()
