"""Pages and native code through the bridge: page listeners by target, the
open_external event and command, frames without a way in, a flood of events and a
page that throws garbage at it."""

import time

import bed
from processes import children_of, stat_fields

SITE = "https://www.example.org/"


def settle_opener(bed_, expected_count, timeout=30):
    """What the opener got, once it has had expected_count calls and a moment
    more for any that should not come."""
    bed.wait_until(lambda: len(bed_.opened()) >= expected_count, timeout, f"{expected_count} opener calls")
    time.sleep(1)
    return bed_.opened()


class GamePage(bed.BedTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        web = cls.bed.web
        web.serve_page(cls.bed.game_url, "bridge.html")
        web.serve_page(SITE + "frame", "frame.html")
        cls.program = cls.bed.start()
        cls.done = web.wait_report(page="bridge", event="done")

    def test_the_page_has_the_bridge_and_no_engine_handle(self):
        self.assertEqual((self.done["shell"], self.done["webkit"]), ("object", "undefined"))

    def test_page_listeners_hear_plain_any_and_their_own_label_only(self):
        self.assertEqual(self.done["heard"], [{"n": 1}, {"n": 2}, {"n": 4}])

    def test_the_event_opens_object_payloads_with_a_string_url_aimed_at_the_application(self):
        opened = settle_opener(self.bed, 3)  # in any order: each opener is a process of its own
        self.assertCountEqual(opened, [[SITE + "plain"], [SITE + "to-app"], [SITE + "to-any"]])

    def test_the_command_is_not_for_game_pages(self):
        self.assertEqual(self.done["command"], "rejected command open_external not allowed")
        self.assertNotIn([SITE + "command"], self.bed.opened())

    def test_a_frame_of_another_site_finds_no_way_in(self):
        frame = self.bed.web.wait_report(page="frame", event="load")
        self.assertEqual((frame["shell"], frame["webkit"], frame["parentShell"]),
                         ("undefined", "undefined", "blocked"))


class HostilePage(bed.BedTestCase):

    def test_garbage_floods_and_oversized_calls_break_nothing(self):
        self.bed.web.serve_page(self.bed.game_url, "hostile.html")
        program = self.bed.start()
        done = self.bed.web.wait_report(page="hostile", event="done", timeout=120)
        self.assertEqual(done["huge"], "rejected the call is larger than the bridge accepts")
        self.assertEqual(done["surrogate"], "rejected the call is not a JSON object")
        self.assertEqual(done["burst"], 10000)
        self.assertEqual(done["after"], "resolved")
        self.assertEqual(settle_opener(self.bed, 1), [[SITE + "after"]])
        self.assertTrue(program.running())


class Flood(bed.BedTestCase):

    COUNT = 2000

    def test_a_flood_of_events_opens_each_leaves_no_zombie_and_the_window_answers(self):
        # A shell-script opener: thousands of Python starts would only measure Python.
        opener_bin = self.bed.folder / "flood-bin"
        opener_bin.mkdir()
        log = self.bed.folder / "flood.log"
        opener = opener_bin / "xdg-open"
        opener.write_text(f'#!/bin/sh\necho "$#:$1" >> {log}\n')
        opener.chmod(0o755)
        self.bed.web.serve_page(self.bed.game_url, "flood.html")
        program = self.bed.start(env={"PATH": f"{opener_bin}:/usr/bin:/bin"})
        loaded = self.bed.web.wait_report(page="flood", event="load")
        window = program.window()
        x, y, width, height = self.bed.geometry(window)
        self.bed.web.wait_report(page="flood", event="sent", timeout=60)

        # While the children are still being started, a click is answered at once.
        mark = self.bed.web.mark()
        clicked = time.time()
        self.bed.click(x + width // 2, y + height - loaded["height"] // 2)
        answered = self.bed.web.wait_report(mark, page="flood", event="click", timeout=10)
        self.assertLess(answered["received"] - clicked, 2.0)

        def all_opened():
            return log.exists() and len(log.read_text().splitlines()) >= self.COUNT
        bed.wait_until(all_opened, 240, f"{self.COUNT} opener starts", interval=0.5)
        lines = log.read_text().splitlines()
        self.assertEqual(sorted(lines), sorted(f"1:{SITE}flood/{i}" for i in range(self.COUNT)))
        zombies = [pid for pid in children_of(program.pid) if stat_fields(pid)[0] == "Z"]
        self.assertEqual(zombies, [])
        self.assertTrue(program.running())


if __name__ == "__main__":
    bed.main()
