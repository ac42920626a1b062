"""Menus and images a game page makes: its Game menu in the window's menu bar, reached by
shortcut and by mouse; a popup closed with Escape; images decoded exactly, or refused
before their pixels are made; a large image as the icon of many items, the window
answering meanwhile; and everything gone with the page when it reloads."""

import time

import bed
from image_files import PIXELS, one_colour_png, png, rows_of
from processes import pss_kib

ICON_COLOUR = (200, 30, 160)
ICON_PIXEL = "#c81ea0"


class PageMenus(bed.BedTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        web, game = cls.bed.web, cls.bed.game_url
        web.serve_page(game, "menus.html")
        web.serve(game + "three-by-two.png", png(3, 2, rows_of(PIXELS, 3)), "image/png")
        # A few bytes that claim 100000x100000 pixels, some 37 GiB of them.
        web.serve(game + "huge.png", png(100000, 100000, [bytes(400000)]), "image/png")
        web.serve(game + "big-icon.png", one_colour_png(4096, ICON_COLOUR), "image/png")
        cls.bed.window_manager()
        cls.program = cls.bed.start()
        cls.ready = web.wait_report(page="menus", event="ready")
        cls.window = cls.program.window()
        cls.geometry = cls.bed.settled_geometry(cls.window)
        cls.bar = cls.geometry[3] - cls.ready["height"]

    def menu_titles(self, shot):
        x, y, width, _ = self.geometry
        return shot.ink_runs((x, y, x + width, y + self.bar), "x", gap=6)

    def menu_reports(self, mark):
        return [(r["id"], r.get("checked")) for r in self.bed.web.reports_where(mark, page="menus", event="menu")]

    def test_images_decode_exactly_and_files_outside_the_program_are_refused_alike(self):
        self.assertEqual(self.ready["image"], {"size": {"answer": {"width": 3, "height": 2}},
                                               "rgba": {"answer": list(PIXELS)}})
        outside = {"error": "image.from_path: the path is not inside the program's own folders"}
        self.assertEqual(self.ready["from_path"], {"existing": outside, "missing": outside, "climbing": outside})

    def pressed(self, key, event):
        """Presses key in the page; its report of event, and the program's anonymous memory
        (KiB) before and after."""
        before = pss_kib(self.program.pid, "Pss_Anon")
        mark = self.bed.web.mark()
        self.bed.key(self.window, key)
        report = self.bed.web.wait_report(mark, page="menus", event=event, timeout=60)
        return report, before, pss_kib(self.program.pid, "Pss_Anon")

    def test_an_image_claiming_a_huge_size_is_refused_before_it_is_made(self):
        huge, before, after = self.pressed("m", "huge")
        print(f"20 refusals of a 100000x100000 PNG: {huge['milliseconds']:.0f} ms; "
              f"anonymous memory {before} KiB before, {after} KiB after")
        self.assertEqual(huge["answers"], [{"error": "image.from_bytes: the image claims 100000x100000 pixels, "
                                                     "more than 4096x4096"}])
        self.assertLess(after - before, self.bed.scaled(16 * 1024), "memory stays flat")

    def test_icons_of_a_large_image_leave_the_window_answering(self):
        self.bed.wait_for_screen("game menu in the bar", lambda shot: len(self.menu_titles(shot)) == 1)
        icons, before, after = self.pressed("i", "icons")
        print(f"20 items given a 4096x4096 icon: all answered in {icons['all']:.0f} ms, a call sent meanwhile "
              f"in {icons['meanwhile']:.0f} ms; anonymous memory {before} KiB before, {after} KiB after")
        self.assertEqual(icons["answers"], [{"answer": None}])
        self.assertEqual(icons["cheap"], {"answer": self.bed.settings["version"]})
        self.assertLess(icons["meanwhile"], self.bed.scaled(1000))
        self.assertEqual(icons["closed"], {"answer": None})
        self.assertEqual(icons["item"]["answer"]["text"], "Iconic icon19")
        self.assertIn("icon", icons["item"]["answer"])
        # The menu keeps 20 small icons, not the 64 MiB of pixels, nor a copy of them for each item.
        self.assertLess(after - before, self.bed.scaled(16 * 1024))

        # The icon shows, in the menu's colour, beside each of the 20 items.
        box, lines = self.bed.open_menu(self.window, self.bar, 0, 23)
        shot = self.bed.screenshot("menu with icons")
        left, top, right, bottom = box
        coloured = {y for y in range(top, bottom) for x in range(left, min(right, left + 60))
                    if shot.pixel(x, y) == ICON_PIXEL}
        self.assertTrue(all(any(first <= y <= last for y in coloured) for first, last in lines[4:24]),
                        "every new item shows the icon")
        self.assertFalse(any(first <= y <= last for y in coloured for first, last in lines[:4]))
        self.bed.x("xdotool", "key", "Escape")
        bed.wait_until(lambda: not self.bed.popups(self.window), 10, "the menu to close")

    def test_the_game_menu_by_shortcut_click_and_popup_until_the_page_reloads(self):
        self.bed.wait_for_screen("game menu in the bar", lambda shot: len(self.menu_titles(shot)) == 1)
        self.assertEqual(self.ready["installed"], {"answer": None})

        with self.subTest("Ctrl+H reaches the page once"):
            mark = self.bed.web.mark()
            self.bed.key(self.window, "ctrl+h")
            self.bed.web.wait_report(mark, page="menus", event="menu", id="hint")
            time.sleep(1)
            self.assertEqual(self.menu_reports(mark), [("hint", None)])

        with self.subTest("clicking Game, then Hint, reaches the page once"):
            mark = self.bed.web.mark()
            self.bed.choose_from_menu(self.window, self.bar, 0, 1)
            self.bed.web.wait_report(mark, page="menus", event="menu", id="hint")
            time.sleep(1)
            self.assertEqual(self.menu_reports(mark), [("hint", None)])

        with self.subTest("a check item flips before the page hears of it"):
            mark = self.bed.web.mark()
            self.bed.choose_from_menu(self.window, self.bar, 0, 2)
            self.bed.web.wait_report(mark, page="menus", event="menu", id="sound")
            self.assertEqual(self.menu_reports(mark), [("sound", {"answer": False})])

        with self.subTest("after the page edits its Game menu, old and new shortcuts reach it"):
            mark = self.bed.web.mark()
            self.bed.key(self.window, "e")
            edited = self.bed.web.wait_report(mark, page="menus", event="edited")
            self.assertEqual(edited, {**edited, "appended": {"answer": None}, "renamed": {"answer": None}})
            for keys, item in (("ctrl+j", "jump"), ("ctrl+h", "hint")):
                mark = self.bed.web.mark()
                self.bed.key(self.window, keys)
                self.bed.web.wait_report(mark, page="menus", event="menu", id=item)
                time.sleep(0.5)
                self.assertEqual(self.menu_reports(mark), [(item, None)])
            mark = self.bed.web.mark()
            self.bed.choose_from_menu(self.window, self.bar, 0, 2)
            self.bed.web.wait_report(mark, page="menus", event="menu", id="sound")
            self.assertEqual(self.menu_reports(mark), [("sound", {"answer": True})], "checked again")

        with self.subTest("a popup opens at the pointer and Escape closes it, emitting nothing"):
            mark = self.bed.web.mark()
            x, y, width, height = self.geometry
            pointer = (x + width // 3, y + self.bar + height // 3)
            self.bed.x("xdotool", "mousemove", "--sync", *map(str, pointer), "click", "3")
            # The menu's top left corner is the pointer: below and right of it the menu
            # shows, above and left of it the game still does.
            below, above = (pointer[0] + 6, pointer[1] + 6), (pointer[0] - 6, pointer[1] - 6)
            self.bed.wait_for_screen("popup at the pointer", lambda shot: (
                shot.pixel(*below) != bed.GAME_BACKGROUND and shot.pixel(*above) == bed.GAME_BACKGROUND))
            self.bed.x("xdotool", "key", "Escape")
            self.bed.wait_for_screen("popup closed", lambda shot: shot.pixel(*below) == bed.GAME_BACKGROUND)
            time.sleep(1)
            self.assertEqual(self.menu_reports(mark), [])

        with self.subTest("after a reload the program's own menu is back and the resources are gone"):
            mark = self.bed.web.mark()
            self.bed.key(self.window, "ctrl+r")  # the page's item claiming it gets nothing
            reloaded = self.bed.web.wait_report(mark, page="menus", event="reloaded")
            self.bed.wait_for_screen("program menu back",
                                     lambda shot: len(self.menu_titles(shot)) == bed.PROGRAM_MENU_TITLES)
            # What the first visit made is another page's now.
            held = self.ready["held"]
            self.assertEqual(reloaded["image"], {"error": f"unknown resource {held['image']}"})
            self.assertEqual(reloaded["menu"], {"error": f"unknown resource {held['menu']}"})
            self.assertEqual(reloaded["close"], reloaded["image"])
            self.bed.key(self.window, "ctrl+h")
            time.sleep(1)
            self.assertEqual(self.menu_reports(mark), [], "the page's shortcut went with its menu")


if __name__ == "__main__":
    bed.main()
