"""Right-click menus that fit a game: what the player may do with a link, an image, a text
field or the page, read from the screen; and menus that leave no trace when they close,
under a window manager without a compositor."""

import time

import bed

PAGE_BACKGROUND = "#202020"  # what pages/context_menu.html paints
OUTSIDE_LINK = "https://www.example.org/from-context-menu"
# Where to right-click (an element of the page, or a point of the page) -> the menu's items.
MENUS = {
    "link": ["Open Link", "Copy Link Location"],
    "image": ["Copy Image"],
    "field": ["Cut", "Copy", "Paste", "Select All"],
    "page": ["Reload"],
}
PAGE_POINT = (1000, 200)  # nothing of the page's own there


class ContextMenus(bed.BedTestCase):
    """One run of the program on the page, whose menus each test opens and closes."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.bed.window_manager()
        cls.bed.web.serve_page(cls.bed.game_url, "context_menu.html")
        mark = cls.bed.web.mark()
        cls.program = cls.bed.start()
        cls.loaded = cls.bed.web.wait_report(mark, page="context-menu", event="load")
        cls.window = cls.program.window()
        cls.geometry = cls.bed.settled_geometry(cls.window)
        cls.view = bed.view_box(cls.geometry, cls.loaded["width"], cls.loaded["height"])
        cls.bar = cls.geometry[3] - cls.loaded["height"]

    def setUp(self):
        self.addCleanup(self.close_any_menu)
        self.bed.wait_for_screen("page", bed.fills(PAGE_BACKGROUND, self.view))

    def close_any_menu(self):
        """Closes a menu a test left open, failing, so that the next test starts on the page."""
        if self.bed.popups(self.window):
            self.close_menu()

    def point(self, place):
        """The screen point of a place of MENUS."""
        if place == "page":
            return self.view[0] + PAGE_POINT[0], self.view[1] + PAGE_POINT[1]
        left, top, right, bottom = self.loaded["boxes"][place]
        return self.view[0] + int(left + right) // 2, self.view[1] + int(top + bottom) // 2

    def open_context_menu(self, place):
        """Right-clicks place; returns the menu's box and its lines once they are painted."""
        self.bed.right_click(*self.point(place))
        box = self.bed.popup_box(self.window)
        reads = [None]

        def painted():  # the same text twice in a row: the menu is fully drawn
            reads.append(self.bed.screenshot().read_text(box))
            return reads[-1] if reads[-1] and reads[-1] == reads[-2] else None
        lines = bed.wait_until(painted, 10, f"the menu of the {place} to be painted")
        self.bed.screenshot(f"menu-of-{place}")
        return box, lines

    def close_menu(self):
        self.bed.x("xdotool", "key", "Escape")
        bed.wait_until(lambda: not self.bed.popups(self.window), 10, "the menu to close")

    def test_each_menu_offers_only_what_fits_a_game(self):
        for place, items in MENUS.items():
            with self.subTest(place):
                _, lines = self.open_context_menu(place)
                self.assertEqual(lines, items)
                self.close_menu()

    def test_a_page_that_cancels_the_menu_gets_none(self):
        self.bed.right_click(*self.point("quiet"))
        time.sleep(2)
        self.assertEqual(self.bed.popups(self.window), [])
        self.bed.screenshot("no-menu")

    def test_open_link_goes_through_the_navigation_policy(self):
        box, lines = self.open_context_menu("link")
        rows = self.bed.screenshot().ink_runs(box, "y", gap=4)
        self.bed.click((box[0] + box[2]) // 2, sum(rows[lines.index("Open Link")]) // 2)
        bed.wait_until(lambda: [OUTSIDE_LINK] in self.bed.opened(), 10, "the browser to get the link")
        self.assertEqual(self.bed.opened().count([OUTSIDE_LINK]), 1)

    def test_reload_reloads_the_page(self):
        box, _ = self.open_context_menu("page")
        mark = self.bed.web.mark()
        self.bed.click((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
        self.bed.web.wait_report(mark, page="context-menu", event="load")

    def assert_no_trace(self, name, box):
        """Once closed, the page shows again where the menu was (the part over the page)."""
        left, top = max(box[0], self.view[0]), max(box[1], self.view[1])
        right, bottom = min(box[2], self.view[2]), min(box[3], self.view[3])
        self.bed.wait_for_screen(f"after-{name}", bed.fills(PAGE_BACKGROUND, (left, top, right, bottom),
                                                           inset=2), timeout=3)

    def test_menus_leave_no_trace_when_they_close(self):
        titles = self.bed.menu_titles(self.window, self.bar)
        self.assertEqual(len(titles), 6, "the menu bar's titles")
        for number, title in enumerate(titles):
            with self.subTest(menu=number):
                self.bed.click(sum(title) // 2, self.geometry[1] + self.bar // 2)
                box = self.bed.popup_box(self.window)
                bed.wait_until(lambda: self.bed.screenshot().ink_runs(box, "y", gap=4), 10,
                               "the menu to be painted")
                self.close_menu()
                self.assert_no_trace(f"menu-{number}", box)
        with self.subTest(menu="context"):
            box, _ = self.open_context_menu("page")
            self.close_menu()
            self.assert_no_trace("context-menu", box)


if __name__ == "__main__":
    bed.main()
