"""Website data outlives the program: a player who logged in stays logged in."""

import bed


class WebsiteData(bed.BedTestCase):

    def test_cookie_and_local_storage_survive_a_restart(self):
        first = self.bed.start()
        loaded = self.bed.web.wait_report(page="game", event="load")
        self.assertEqual((loaded["cookie"], loaded["stored"]), ("", None), "a fresh home")
        self.bed.web.wait_report(page="game", event="saved")
        self.bed.key(first.window(), "ctrl+q")
        self.assertEqual(first.wait(20), 0, first.stderr_text())

        mark = self.bed.web.mark()
        second = self.bed.start(home=first.home)
        request = self.bed.web.wait_request(self.bed.game_url, mark)
        self.assertIn("session=kept", request["headers"].get("Cookie", ""))
        loaded = self.bed.web.wait_report(mark, page="game", event="load")
        self.assertIn("session=kept", loaded["cookie"])
        self.assertEqual(loaded["stored"], "kept")
        self.bed.key(second.window(), "ctrl+q")
        self.assertEqual(second.wait(20), 0, second.stderr_text())


if __name__ == "__main__":
    bed.main()
