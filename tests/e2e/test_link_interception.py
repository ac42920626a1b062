"""The injected script in the real window: which clicks and window.open calls go to
the default browser, what the page itself still sees, and which pages carry it."""

import time
from urllib.parse import urljoin

import bed

# Case name -> (what the page got back, the URL the opener must get or None).
CASES = {
    "blank-site link": ("nothing", "https://www.corvadel.com/blank-site"),
    "same-site link": ("nothing", None),
    "payment link": ("nothing", "https://play.corvadel.com/pay?via=checkout.stripe.com"),
    'target "blank" link': ("nothing", None),  # only the exact "_blank" counts for links
    "click inside a watched link": ("nothing", "https://www.example.org/watched"),
    "open outside": ("closed=false", "https://www.example.org/popup"),
    "open relative": ("null", None),
    "open game page": ("null", None),
    "open with a blank-ish target": ("closed=false", "https://play.corvadel.com/named"),
    "open payment": ("closed=false", "https://play.corvadel.com/pay-popup?via=stripe.com"),
    "openExternal number": ("undefined", None),
    "openExternal empty": ("undefined", None),
    "openExternal nothing": ("undefined", None),
    "openExternal outside": ("undefined", "https://www.example.org/api?a=1&b=%20#top"),
}
IMAGE_LINK = "https://www.example.org/image-link"


class LinkInterception(bed.BedTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        web = cls.bed.web
        web.serve_page(cls.bed.game_url, "links.html")
        web.serve_page(urljoin(cls.bed.game_url, "frame-probe"), "probe.html")
        cls.hosting_probe = f"https://cdn.{cls.bed.settings['hosting_domain']}/probe"
        web.serve_page(cls.hosting_probe, "probe.html")
        cls.program = cls.bed.start()
        cls.window = cls.program.window()
        cls.done = web.wait_report(page="links", event="done", timeout=60)
        time.sleep(1)  # the last opener call of the page's cases
        cls.opened_by_cases = cls.bed.opened()

        # A real pointer click on the image inside a target=_blank link.
        left, top, right, bottom = cls.done["image"]
        view = bed.view_box(cls.bed.geometry(cls.window), cls.done["width"], cls.done["height"])
        cls.bed.screenshot("links")
        cls.bed.click(view[0] + int(left + right) // 2, view[1] + int(top + bottom) // 2)
        cls.hosting = web.wait_report(page="probe", event="load", href=cls.hosting_probe)

    def test_each_case_returns_and_opens_what_it_should(self):
        for name, (returned, opened) in CASES.items():
            with self.subTest(name):
                self.assertEqual(self.done["results"][name], returned)
                if opened:
                    self.assertEqual(self.opened_by_cases.count([opened]), 1, self.opened_by_cases)
        expected = [[url] for _, url in CASES.values() if url]
        self.assertCountEqual(self.opened_by_cases, expected)

    def test_the_game_page_stays_and_its_server_never_sees_an_action_url(self):
        paths = [r["path"] for r in self.bed.web.requests_for(self.bed.game_host)]
        self.assertEqual([p for p in paths if "__shell_action__" in p], [])
        self.assertEqual(self.bed.web.gets_of(self.bed.game_url).__len__(), 1, "the game page loaded once")

    def test_the_page_sees_clicks_left_alone_and_never_an_intercepted_one(self):
        self.assertEqual(self.done["seen"], ["body capture", "same-site", "body bubble",
                                             "body capture", "other-target", "body bubble"])

    def test_a_real_click_on_an_image_in_a_link_opens_the_link(self):
        self.assertIn([IMAGE_LINK], self.bed.opened())
        self.assertEqual(self.bed.web.reports_where(page="links", event="image link seen by page"), [])

    def test_the_script_is_in_every_top_level_page_before_its_scripts_and_in_no_frame(self):
        self.assertEqual(self.done["early"], {"desktop": "object", "openWrapped": True})
        self.assertEqual(self.done["globals"], ["__CORVADEL_DESKTOP__"])
        frame = self.bed.web.wait_report(page="probe", event="load", top=False)
        self.assertEqual((frame["desktop"], frame["openWrapped"]), ("undefined", False))
        self.assertEqual((self.hosting["desktop"], self.hosting["openWrapped"]), ("object", True))


if __name__ == "__main__":
    bed.main()
