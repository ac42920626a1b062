"""Requests for a new window create nothing, and downloads are cancelled: the game
page stays as it was."""

import time
from urllib.parse import urljoin

import bed

# The page's three bands, top to bottom, by their colours in pages/popups.html.
BANDS = {"window.open": "#6a1b9a", "blank": "#00695c", "download": "#ef6c00"}
DOWNLOAD = b"Corvadel test download 4f1c2b\n"


class NewWindowsAndDownloads(bed.BedTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        web = cls.bed.web
        web.serve_page(cls.bed.game_url, "popups.html")
        web.serve(urljoin(cls.bed.game_url, "download"), DOWNLOAD, "application/octet-stream")
        cls.program = cls.bed.start()
        loaded = web.wait_report(page="popups", event="load")
        cls.window = cls.program.window()
        cls.view = bed.view_box(cls.bed.geometry(cls.window), loaded["width"], loaded["height"])
        cls.bed.wait_for_screen("page", cls.shows_all_bands)

    @classmethod
    def shows_all_bands(cls, shot):
        return all(shot.find(colour, cls.view)[0] > 10000 for colour in BANDS.values())

    def click_band(self, name):
        _, (left, top, right, bottom) = self.bed.screenshot().find(BANDS[name], self.view)
        self.bed.click((left + right) // 2, (top + bottom) // 2)

    def assert_page_stayed(self, mark):
        time.sleep(2)  # what a new window or navigation would do is done by now
        self.assertEqual(self.bed.windows(), [self.window], "no second window")
        self.assertEqual([r for r in self.bed.web.requests[mark[0]:]
                          if r["path"] in ("/window-open", "/new-window-target")], [])
        self.assertEqual(self.bed.opened(), [])
        self.assertEqual([r for r in self.bed.web.reports[mark[1]:] if r["event"] == "pagehide"],
                         [], "the page was not left")
        self.assertTrue(self.program.running())

    def test_window_open_returns_null_and_opens_nothing(self):
        mark = self.bed.web.mark()
        self.click_band("window.open")
        report = self.bed.web.wait_report(mark, page="popups", event="window.open")
        self.assertEqual(report["returned"], "null")
        self.assert_page_stayed(mark)

    def test_link_to_a_new_window_opens_nothing(self):
        mark = self.bed.web.mark()
        self.click_band("blank")
        self.bed.web.wait_report(mark, page="popups", event="blank clicked")
        self.assert_page_stayed(mark)

    def test_download_is_cancelled(self):
        mark = self.bed.web.mark()
        self.click_band("download")
        # Cancelled early enough, the download never reaches the server: wait for the click.
        self.bed.web.wait_report(mark, page="popups", event="download clicked")
        self.assert_page_stayed(mark)
        saved = [path for path in self.program.home.rglob("*")
                 if path.is_file() and path.stat().st_size == len(DOWNLOAD)
                 and path.read_bytes() == DOWNLOAD]
        self.assertEqual(saved, [])
        self.bed.wait_for_screen("page-after-download", self.shows_all_bands)


if __name__ == "__main__":
    bed.main()
