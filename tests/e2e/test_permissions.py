"""Which pages may use the bridge, and what the shell's operations answer the game.

One run walks three pages, each of which calls the bridge, tries to pass itself
off as another page, calls again and reports every answer (pages/permissions.html):
the game page, then a page on the hosting domain's apex, then an outside page
the navigation policy lets load. The game page holds a frame from a host whose
top-level pages get the bridge."""

import time
from pathlib import Path
from urllib.parse import urljoin

import bed

PAGES = Path(__file__).resolve().parent / "pages"
OTHER_SITE = "https://www.example.org/"


def not_allowed(name, kind="operation"):
    return {"error": f"{kind} {name} not allowed"}


class Permissions(bed.BedTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        settings, web = cls.bed.settings, cls.bed.web
        hosting = settings["hosting_domain"]
        cls.apex_url = f"https://{hosting}/permissions.html"
        # The policy lets an outside page load when its URL mentions "localhost".
        cls.other_url = urljoin(OTHER_SITE, "localhost/permissions.html")
        frame_url = f"https://cdn.{hosting}/permissions_frame.html"
        cls.serve(cls.bed.game_url, "game", cls.apex_url, frame_url, "/localhost/index.html")
        cls.serve(cls.apex_url, "apex", cls.other_url, "about:blank", f"/play.{settings['site_domain']}/")
        cls.serve(cls.other_url, "other", "", "about:blank", "/app:/localhost/index.html")
        web.serve_page(frame_url, "permissions_frame.html")
        cls.bed.window_manager()  # for maximizing
        cls.program = cls.bed.start()
        cls.reports = {page: web.wait_report(page=page, event="calls", timeout=60)
                       for page in ("game", "frame", "apex", "other")}

    @classmethod
    def serve(cls, url, role, next_url, frame_url, look_alike_path):
        page = (PAGES / "permissions.html").read_text()
        for name, value in (("FRAME_URL", frame_url), ("NEXT_URL", next_url),
                            ("LOOK_ALIKE_PATH", look_alike_path), ("ROLE", role)):
            page = page.replace("{{" + name + "}}", value)
        cls.bed.web.serve(url, page)

    def test_game_page_reads_one_operation_of_each_group(self):
        reads = self.reports["game"]["reads"]
        page_size = {"width": 1280, "height": 800}
        self.assertEqual(reads, {
            "app.name": {"answer": "Corvadel"},
            "app.version": {"answer": self.bed.settings["version"]},
            "app.identifier": {"answer": "com.corvadel.desktop"},
            "event round trip": {"answer": {"n": 1}},
            "window.list": {"answer": ["main"]},
            "window.inner_size": {"answer": page_size},
            "window.is_visible": {"answer": True},
            "webview.size": {"answer": page_size},
            "path.join": {"answer": "scores/best.json"},
            "path.extname": {"answer": ".json"},
        })

    def test_game_page_maximizes_and_restores_the_window(self):
        self.assertEqual(self.reports["game"]["maximize"], {
            "first": {"answer": None}, "maximized": True, "second": {"answer": None}, "restored": True})

    def test_game_page_is_refused_what_it_was_not_granted(self):
        refused = self.reports["game"]["refused"]
        self.assertEqual(refused, {
            "window.close": not_allowed("window.close", "command"),
            "window.set_title": not_allowed("window.set_title", "command"),
            "invoke open_external": not_allowed("open_external", "command"),
        })

    def test_pages_the_grant_does_not_cover_get_no_image_menu_or_resource(self):
        for page in ("apex", "other"):
            with self.subTest(page=page):
                resources = self.reports[page]["resources"]
                self.assertEqual(len(resources), 28)
                self.assertEqual(resources, {name: not_allowed(name) for name in resources})

    def test_forging_the_page_changes_nothing(self):
        for page in ("game", "apex", "other"):
            with self.subTest(page=page):
                report = self.reports[page]
                self.assertNotIn("fake_webkit_used", report["forged"])
                self.assertEqual(report["raw"], not_allowed("open_external", "command"))
                expected = self.expected_calls(page)
                self.assertEqual(report["after"], expected)
                if page != "game":
                    self.assertEqual(report["before"], expected)

    def expected_calls(self, page):
        if page == "game":
            return {"app.version": {"answer": self.bed.settings["version"]},
                    "window.inner_size": {"answer": {"width": 1280, "height": 800}},
                    "emit open_external": {"answer": None},
                    "invoke open_external": not_allowed("open_external", "command")}
        return {"app.version": not_allowed("app.version"),
                "window.inner_size": not_allowed("window.inner_size"),
                "emit open_external": not_allowed("event.emit"),
                "invoke open_external": not_allowed("open_external", "command")}

    def test_only_the_game_pages_emitted_event_opens_its_url(self):
        self.assertEqual(self.reports["game"]["emitted"], {"answer": None})
        expected = [[OTHER_SITE + "game-emitted"], [OTHER_SITE + "game-emitted-forged"]]
        bed.wait_until(lambda: len(self.bed.opened()) >= 2, 10, "the emitted URLs to open")
        time.sleep(1)  # anything else handed over would be there by now
        self.assertCountEqual(self.bed.opened(), expected)  # each opener is a process of its own

    def test_frame_gets_no_bridge(self):
        frame = self.reports["frame"]
        self.assertTrue(frame["framed"])
        self.assertEqual(frame["bridge"], "undefined")
        self.assertIn(frame["handler"], ("undefined", "no message handlers"))
        self.assertEqual(frame["result"], {"error": "no bridge"})

    def test_pages_loaded_where_they_were_served(self):
        for page, url in (("apex", self.apex_url), ("other", self.other_url)):
            with self.subTest(page=page):
                self.assertTrue(self.bed.web.gets_of(url), f"{url} was not loaded")
                self.assertEqual(self.reports[page]["bridge"], "object")


if __name__ == "__main__":
    bed.main()
