"""Menus a faulty or hostile game page sends: each refused with an error that names
what is wrong or the limit it passes, the program answering afterwards with its memory
bounded; a page's menu pops up only after the player's click or key press, once for
each, at a point of the page in its own pixels."""

import bed
from processes import pss_kib


def refused(operation, argument, problem):
    return {"error": f"invalid args `{argument}` for command `{operation}`: {problem}"}


DEEPEST_PATH = "items[0]" + ".items[0]" * 16
LONG = "longer than 256 characters"
PAGE_FULL = "a page's menus hold at most 4096 items in all"

HOSTILE = {
    "null_kind": [refused("menu.new", "items[0].text", "expected a string")],
    "null_kind_deep": [refused("menu.new", "items[0].items[0].text", "expected a string")],
    "item_and_null_items": [refused("menu.append", "items", "expected either `items` or one `item`")],
    "null_items": [refused("menu.append", "items", "expected an array of items")],
    "neither": [refused("menu.prepend", "items", "expected either `items` or one `item`")],
    "null_item": [refused("menu.insert", "item[0]", "expected an object")],
    "null_id": [refused("menu.get", "id", "missing required key")],
    "number_text": [refused("menu.set_text", "text", "expected a string")],
    "object_checked": [refused("menu.set_checked", "checked", "expected a boolean")],
    "array_icon": [refused("menu.set_icon", "icon", "expected an image's resource id")],
}

LIMITS = {
    "depth_16": "made",
    "depth_17": refused("menu.new", DEEPEST_PATH + ".items", "submenus nest at most 16 deep"),
    "text_256": "made",
    "text_257": refused("menu.new", "items[0].text", LONG),
    "id_257": refused("menu.new", "items[0].id", LONG),
    "accelerator_257": refused("menu.new", "items[0].accelerator", LONG),
    "million_text": refused("menu.new", "items[0].text", LONG),
    "popup_unasked": {"error": "menu.popup: a menu pops up only within 5 s of the user's click or key press"},
    "deep_across_calls": {"levels": 16, "refusal": refused(
        "menu.append", "items[0].items", "submenus nest at most 16 deep")["error"]},
}

PAGE_ITEMS = {
    "over": {"error": "menu.append: " + PAGE_FULL},
    "over_new": {"error": "menu.new: " + PAGE_FULL},
    "after_close": {"answer": None},
    "large_answer": {"error": "the answer is larger than the bridge's 4 MiB answer limit"},
}


class MenuLimits(bed.BedTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.bed.web.serve_page(cls.bed.game_url, "menu_limits.html")
        cls.bed.window_manager()
        cls.program = cls.bed.start()
        cls.ready = cls.bed.web.wait_report(page="menu_limits", event="ready", timeout=120)
        cls.window = cls.program.window()

    def test_hostile_descriptions_are_refused_alike_every_time(self):
        for case, answers in HOSTILE.items():
            with self.subTest(case):
                self.assertEqual(self.ready["hostile"][case], answers)
        self.assertEqual(self.ready["version"], {"answer": "0.4.0"}, "the program answers afterwards")
        self.assertTrue(self.program.running())

    def test_the_limits_as_the_program_answers_them(self):
        for case, answer in {**LIMITS, **PAGE_ITEMS}.items():
            with self.subTest(case):
                seen = self.ready["limits"].get(case, self.ready["page_items"].get(case))
                self.assertEqual(seen, answer)
        anonymous = pss_kib(self.program.pid, "Pss_Anon")
        print(f"the program's anonymous memory after the limits: {anonymous} KiB")
        self.assertLess(anonymous, self.bed.scaled(256 * 1024))

    def test_a_popup_after_a_key_press_at_a_point_of_the_page(self):
        for zoom_keys, name in (([], "actual size"), (["ctrl+plus", "ctrl+plus"], "zoomed in")):
            with self.subTest(name):
                for keys in zoom_keys:
                    self.bed.key(self.window, keys)
                mark = self.bed.web.mark()
                self.bed.key(self.window, "p")
                popup = self.bed.web.wait_report(mark, page="menu_limits", event="popup")
                answers = popup["answers"]
                x, y, window_width, window_height = self.bed.geometry(self.window)
                zoom = window_width / popup["width"]
                for case, axis in (("huge", "x"), ("negative", "y"), ("outside", "y")):
                    prefix = refused("menu.popup", axis, "expected a number from 0 to ")["error"]
                    self.assertTrue(answers[case]["error"].startswith(prefix), answers[case])
                    extent = popup["width" if axis == "x" else "height"]
                    self.assertAlmostEqual(int(answers[case]["error"][len(prefix):]), extent, delta=1)
                self.assertEqual(answers["text"], refused("menu.popup", "x", "expected a number"))
                self.assertEqual(answers["inside"], {"answer": None})
                # The menu's corner is at the page's point (100, 50), in the page's pixels.
                left, top, _, _ = self.bed.popup_box(self.window)
                view_top = y + window_height - round(popup["height"] * zoom)
                self.bed.screenshot(f"popup {name}")
                self.assertAlmostEqual(left - x, 100 * zoom, delta=2)
                self.assertAlmostEqual(top - view_top, 50 * zoom, delta=2)
                self.bed.x("xdotool", "key", "Escape")
                bed.wait_until(lambda: not self.bed.popups(self.window), 10, "the popup to close")

    def test_one_click_one_popup(self):
        mark = self.bed.web.mark()
        x, y, width, height = self.bed.geometry(self.window)
        self.bed.click(x + width // 2, y + height // 2)
        answers = self.bed.web.wait_report(mark, page="menu_limits", event="two popups")["answers"]
        self.assertEqual(answers, [{"answer": None}, LIMITS["popup_unasked"]],
                         "the second is refused as if there had been no click at all")
        self.bed.popup_box(self.window)
        self.bed.x("xdotool", "key", "Escape")
        bed.wait_until(lambda: not self.bed.popups(self.window), 10, "the popup to close")


if __name__ == "__main__":
    bed.main()
