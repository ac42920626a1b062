"""Pages and native code through the bridge: page listeners by target, the
open_external event and command, frames without a way in, floods of events and of
frames held to the opener's limit, and a page that throws garbage at it."""

import json
import math
import time
from pathlib import Path
from urllib.parse import urljoin

import bed
from processes import children_of, stat_fields

PAGES = Path(__file__).resolve().parent / "pages"
SITE = "https://www.example.org/"
LINK_BACKGROUND = "#6a1b9a"  # the outside link's, in pages/flood.html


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


class ClobberedPage(bed.BedTestCase):

    def test_named_elements_and_replaced_classes_do_not_silence_the_bridge(self):
        self.bed.web.serve_page(self.bed.game_url, "clobbered.html")
        self.bed.start()
        done = self.bed.web.wait_report(page="clobbered", event="done", timeout=60)
        self.assertEqual(done["shadowed"], ["object", "object", "IMG"])
        self.assertRegex(done["listen"], r"^resolved \d+$")
        self.assertEqual(done["emit"], "resolved null")
        self.assertEqual(done["version"], f'resolved "{self.bed.settings["version"]}"')
        self.assertEqual(done["refused"], "rejected command open_external not allowed")
        self.assertEqual(done["heard"], [{"n": 1}])


class HostilePage(bed.BedTestCase):

    def test_garbage_floods_and_oversized_calls_break_nothing(self):
        self.bed.web.serve_page(self.bed.game_url, "hostile.html")
        program = self.bed.start()
        done = self.bed.web.wait_report(page="hostile", event="done", timeout=120)
        self.assertEqual(done["odd"], [
            "rejected the call has no command name", "rejected the call has no command name",
            "rejected the call has no command name", "rejected the call has no command name",
            "rejected the arguments of `event.emit` are not a JSON object",
            "rejected the arguments of `event.emit` are not a JSON object",
            "rejected invalid args `event` for command `event.emit`: missing required key",
            "rejected invalid args `event` for command `event.emit`: missing required key",
            "rejected TypeError: JSON.stringify cannot serialize cyclic structures.",
            "rejected Error: no JSON here",
            "rejected TypeError: JSON.stringify cannot serialize BigInt."])
        self.assertIn(done["deep"], ["rejected the call is nested too deeply",
                                     "rejected RangeError: Maximum call stack size exceeded."])
        self.assertEqual(done["huge"], "rejected the call is larger than the bridge accepts")
        self.assertEqual(done["surrogate"], "rejected the call is not a JSON object")
        self.assertEqual(done["burst"], 10000)
        self.assertEqual(done["after"], "resolved")
        self.assertEqual(settle_opener(self.bed, 1), [[SITE + "after"]])
        self.assertTrue(program.running())


class Flood(bed.BedTestCase):
    """A page that asks for the browser thousands of times, without a click, gets five
    at once and one a second after that; the window answers all along, and after a
    quiet moment a click on an outside link opens again."""

    def flood(self, kind):
        # A shell-script opener: thousands of Python starts would only measure Python.
        opener_bin = self.bed.folder / f"flood-{kind}-bin"
        opener_bin.mkdir()
        log = self.bed.folder / f"flood-{kind}.log"
        opener = opener_bin / "xdg-open"
        opener.write_text(f'#!/bin/sh\necho "$#:$1" >> {log}\n')
        opener.chmod(0o755)
        page = (PAGES / "flood.html").read_text().replace("/*KIND*/'emits'", json.dumps(kind))
        self.bed.web.serve(self.bed.game_url, page)
        go = self.bed.web.hold(urljoin(self.bed.game_url, "__go"))
        start = self.bed.web.mark()
        program = self.bed.start(env={"PATH": f"{opener_bin}:/usr/bin:/bin"})
        loaded = self.bed.web.wait_report(start, page="flood", event="load")
        window = program.window()
        view = bed.view_box(self.bed.geometry(window), loaded["width"], loaded["height"])
        centre_x = (view[0] + view[2]) // 2
        link = (view[0], view[1], view[2], view[1] + loaded["height"] // 2)
        self.bed.wait_for_screen("flood-page", bed.fills(LINK_BACKGROUND, link))

        # While the page floods, a click reaches it at once: timed from the click alone
        # to the page's handler, without the pointer's move or the report's way back.
        below_link = (centre_x, view[3] - loaded["height"] // 4)
        self.bed.point(*below_link)
        go.set()
        mark = self.bed.web.mark()
        clicked = time.time()
        self.bed.click(*below_link)
        answered = self.bed.web.wait_report(mark, page="flood", event="click", timeout=10)
        self.assertLess(answered["at"] / 1000 - clicked, self.bed.scaled(2.0))

        sent = self.bed.web.wait_report(start, page="flood", event="sent", timeout=60)
        time.sleep(self.bed.scaled(2))  # for calls still on their way, and a quiet moment
        elapsed = time.time() - sent["started"] / 1000
        lines = log.read_text().splitlines() if log.exists() else []
        print(f"{kind}: {sent['count']} calls in {(sent['at'] - sent['started']) / 1000:.1f} s, "
              f"{len(lines)} opens in the {elapsed:.1f} s since it began")
        self.assertGreaterEqual(len(lines), 5, "the first five open")
        self.assertLessEqual(len(lines), 5 + math.ceil(elapsed), lines)
        flood_urls = {f"1:{SITE}flood/{i}" for i in range(sent["count"])}
        self.assertEqual([line for line in lines if line not in flood_urls], [])

        self.bed.click(centre_x, view[1] + loaded["height"] // 4)
        bed.wait_until(lambda: f"1:{SITE}after-flood" in log.read_text().splitlines(), 10,
                       "the link clicked after the flood to open")
        zombies = [pid for pid in children_of(program.pid) if stat_fields(pid)[0] == "Z"]
        self.assertEqual(zombies, [])
        self.assertTrue(program.running())

    def test_a_flood_of_events(self):
        self.flood("emits")

    def test_a_flood_of_frames_of_an_outside_site(self):
        self.flood("frames")


if __name__ == "__main__":
    bed.main()
