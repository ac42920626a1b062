"""With the game unreachable the start page shows its offline notice; Retry recovers, and
so does the network coming back."""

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

    def test_the_notice_tries_again_by_itself_when_the_network_comes_back(self):
        self.bed.set_game_online(False)
        self.bed.set_default_route(False)
        program = self.bed.start()
        box = bed.view_box(self.bed.geometry(program.window()), 1280, 800)
        shows_notice = bed.fills(bed.NOTICE_BACKGROUND, box)
        self.bed.wait_for_screen("offline-notice", shows_notice, timeout=30)

        # The network is back but the game host is not: one more try, no loop. The notice
        # goes, the start page fails again and the notice comes back after its 10 s, then
        # stays until the network changes again.
        self.bed.set_default_route(True)
        self.bed.wait_for_screen("trying-again", lambda shot: not shows_notice(shot), timeout=5)
        self.bed.wait_for_screen("notice-again", shows_notice, timeout=20)
        deadline = time.time() + 12
        while time.time() < deadline:
            self.assertTrue(shows_notice(self.bed.screenshot()), "the notice tried again unasked")
            time.sleep(0.5)

        self.bed.set_default_route(False)
        self.bed.set_game_online(True)
        time.sleep(4)  # the engine reads the network a moment after a change: let it see the loss
        mark = self.bed.web.mark()
        self.bed.set_default_route(True)
        back = time.time()
        request = self.bed.web.wait_request(self.bed.game_url, mark, timeout=5)
        self.assertLess(request["time"] - back, 5)
        self.bed.web.wait_report(mark, page="game", event="load")
        self.bed.wait_for_screen("game-by-itself", bed.fills(bed.GAME_BACKGROUND, box))

        # A game in progress is never reloaded by a network change.
        mark = self.bed.web.mark()
        self.bed.set_default_route(False)
        time.sleep(4)
        self.bed.set_default_route(True)
        time.sleep(5)
        self.assertEqual(self.bed.web.gets_of(self.bed.game_url, mark), [])
        self.assertTrue(program.running())


if __name__ == "__main__":
    bed.main()
