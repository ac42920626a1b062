"""Navigations that leave the game: the action URL and the custom scheme open their
target in the browser, outside and payment pages go there too, directly, after a
server's redirect and in a frame, and the game page stays each time."""

import json
import time
from pathlib import Path
from urllib.parse import quote, urljoin, urlsplit

import bed

OUTSIDE = "https://www.example.org"
# How long a step's handing over may take before the next step starts regardless.
STEP_TIMEOUT = 20


def encode_uri_component(text):
    return quote(text, safe="-_.!~*'()")


class Navigation(bed.BedTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        game_url, web = cls.bed.game_url, cls.bed.web
        cls.checkout = "https://checkout." + cls.bed.settings["payment_domain"]
        action = game_url + "__shell_action__/open_external"
        action_target = OUTSIDE + "/from-action?a=1&b=%C3%A9&c=d+e#frag"
        scheme_target = OUTSIDE + "/from-scheme?x=1+2"
        web.redirect(urljoin(game_url, "go/checkout"), cls.checkout + "/after-redirect")
        web.redirect(urljoin(game_url, "go/outside"), OUTSIDE + "/after-redirect")
        # (name, kind, url, what the browser is handed)
        cls.steps = [
            ("action URL", "navigate", action + "?url=" + encode_uri_component(action_target), [action_target]),
            ("action URL without url", "navigate", action + "?to=" + encode_uri_component(OUTSIDE + "/"), []),
            ("custom scheme", "navigate", "corvadel-open-external:" + encode_uri_component(scheme_target),
             [scheme_target]),
            ("checkout", "navigate", cls.checkout + "/c/pay/cs_test_1", [cls.checkout + "/c/pay/cs_test_1"]),
            ("outside page", "navigate", OUTSIDE + "/outside", [OUTSIDE + "/outside"]),
            ("redirect to checkout", "navigate", urljoin(game_url, "go/checkout"),
             [cls.checkout + "/after-redirect"]),
            ("redirect outside", "navigate", urljoin(game_url, "go/outside"), [OUTSIDE + "/after-redirect"]),
            ("cross-site frame", "frame", OUTSIDE + "/framed?x=1", [OUTSIDE + "/framed?x=1"]),
        ]
        steps = [{"name": name, "kind": kind, "url": url} for name, kind, url, _ in cls.steps]
        page = (Path(__file__).parent / "pages" / "navigations.html").read_text()
        web.serve(game_url, page.replace("/*STEPS*/[]", json.dumps(steps)))
        gates = [web.hold(urljoin(game_url, f"__step/{index}")) for index in range(len(steps))]
        cls.program = cls.bed.start()
        cls.loaded = web.wait_report(page="navigations", event="load")
        cls.window = cls.program.window()
        # One step at a time: the next starts once this one's URLs reached the opener.
        cls.handed = {}
        for gate, (name, _, _, expected) in zip(gates, cls.steps):
            mark, before = web.mark(), len(cls.bed.opened())
            gate.set()
            web.wait_report(mark, page="navigations", event="stayed", name=name)
            deadline = time.monotonic() + STEP_TIMEOUT
            while len(cls.bed.opened()) < before + len(expected) and time.monotonic() < deadline:
                time.sleep(0.1)
            cls.handed[name] = cls.bed.opened()[before:]
        web.wait_report(page="navigations", event="done")

    def test_each_target_goes_to_the_browser_once(self):
        self.assertEqual(self.handed, {name: [[url] for url in urls] for name, _, _, urls in self.steps})
        time.sleep(1)  # nothing comes late either
        self.assertEqual(self.bed.opened(), [[url] for *_, urls in self.steps for url in urls])

    def test_the_game_page_stays(self):
        reports = [r for r in self.bed.web.reports if r["page"] == "navigations"]
        self.assertEqual([r["event"] for r in reports if r["event"] in ("load", "pagehide")], ["load"])
        self.assertEqual({r["instance"] for r in reports}, {self.loaded["instance"]})
        self.assertEqual([r["name"] for r in reports if r["event"] == "stayed"], [s[0] for s in self.steps])
        view = bed.view_box(self.bed.geometry(self.window), self.loaded["width"], self.loaded["height"])
        self.bed.wait_for_screen("game-after-navigations", bed.fills(bed.GAME_BACKGROUND, view))

    def test_no_server_sees_a_blocked_target(self):
        game_paths = [r["path"] for r in self.bed.web.requests_for(self.bed.game_host)]
        self.assertEqual([p for p in game_paths if "__shell_action__" in p], [])
        self.assertEqual(game_paths.count("/go/checkout"), 1)
        self.assertEqual(game_paths.count("/go/outside"), 1)
        for host in ("www.example.org", urlsplit(self.checkout).hostname):
            self.assertEqual(self.bed.web.requests_for(host), [], host)


if __name__ == "__main__":
    bed.main()
