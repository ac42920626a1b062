"""With the game unreachable the start page shows its offline notice; Retry recovers."""

import time

import bed

BACKGROUND, TEXT, BUTTON, BUTTON_TEXT = "#1a1a2e", "#eeeeee", "#4a90d9", "#ffffff"
NOTICE_LINES = ["No Internet Connection",
                "Corvadel requires an internet connection to play.",
                "Retry"]


class Offline(bed.BedTestCase):

    def test_notice_after_ten_seconds_then_retry_brings_the_game(self):
        self.bed.set_game_online(False)
        program = self.bed.start()
        window = program.window()
        box = bed.view_box(self.bed.geometry(window), 1280, 800)
        shows_notice = bed.fills(BACKGROUND, box)

        # The page's timer starts after the program does, so nothing before 10 s.
        bed.wait_until(lambda: time.time() > program.started + 7, 10, "7 s after start")
        early = self.bed.screenshot("before-ten-seconds")
        if early.taken < program.started + 9.9:
            self.assertFalse(shows_notice(early), "the notice came before 10 s")

        notice = self.bed.wait_for_screen("offline-notice", shows_notice, timeout=30)
        self.assertLess(notice.taken - program.started, 20, "the notice came much after 10 s")
        text_pixels, _ = notice.find(TEXT, box)
        self.assertGreater(text_pixels, 100, "heading and paragraph in #eee")
        button_pixels, button = notice.find(BUTTON, box)
        self.assertGreater(button_pixels, 500, "a #4a90d9 button")
        label_pixels, _ = notice.find(BUTTON_TEXT, button)
        self.assertGreater(label_pixels, 10, "a white label on the button")
        centre_x = (button[0] + button[2]) // 2
        self.assertLessEqual(abs(centre_x - (box[0] + box[2]) // 2), 2, "button centred")

        self.bed.key(window, "ctrl+a")
        self.bed.key(window, "ctrl+c")
        copied = bed.wait_until(self.bed.clipboard, 10, "the copied notice")
        self.assertEqual([line.strip() for line in copied.splitlines() if line.strip()],
                         NOTICE_LINES)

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
