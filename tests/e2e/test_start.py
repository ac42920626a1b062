"""The program starts: its window, and the start page forwarding it to the game."""

from pathlib import Path

import bed


class StartUp(bed.BedTestCase):
    """One start of the program, looked at from outside."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.program = cls.bed.start()
        cls.bed.web.wait_request(cls.bed.game_url)
        cls.loaded = cls.bed.web.wait_report(page="game", event="load")
        cls.window = cls.program.window()
        cls.geometry = cls.bed.geometry(cls.window)

    def test_start_page_forwards_to_the_game(self):
        self.assertEqual(self.loaded["href"], self.bed.game_url)
        self.assertEqual(self.bed.web.requests_for(self.bed.game_host)[0]["path"], "/")
        view = bed.view_box(self.geometry, self.loaded["width"], self.loaded["height"])
        self.bed.wait_for_screen("game", bed.fills(bed.GAME_BACKGROUND, view))
        self.assertEqual(self.bed.opened(), [], "nothing went to the browser")

    def test_sets_no_engine_variables(self):
        # The engine needs none here; its helper processes would inherit any the program set.
        helpers = self.program.tree()[1:]
        self.assertTrue(helpers)
        for pid in helpers:
            environment = Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
            self.assertEqual([v for v in environment if v.startswith(b"WEBKIT_")], [])

    def test_window_title_and_inner_size(self):
        self.assertEqual(self.bed.x("xdotool", "getwindowname", str(self.window)).strip(),
                         "Corvadel")
        self.assertEqual((self.loaded["width"], self.loaded["height"]), (1280, 800))
        _, _, width, height = self.geometry
        self.assertEqual(width, 1280)
        self.assertGreaterEqual(height, 800)

    def test_window_is_centred(self):
        x, y, width, height = self.geometry
        screen_width, screen_height = bed.SCREEN
        self.assertLessEqual(abs(x - (screen_width - width) // 2), 1, self.geometry)
        self.assertLessEqual(abs(y - (screen_height - height) // 2), 1, self.geometry)

    def test_window_cannot_shrink_below_800_by_600(self):
        menu_bar = self.geometry[3] - self.loaded["height"]
        # Inner sizes asked for and expected: the window is resized by that plus the menu bar.
        for asked, expected in (((400, 300), (800, 600)), ((1000, 700), (1000, 700)),
                                ((700, 900), (800, 900))):
            with self.subTest(asked=asked):
                mark = self.bed.web.mark()
                self.bed.resize(self.window, asked[0], asked[1] + menu_bar)
                _, _, width, height = self.bed.settled_geometry(self.window)
                self.assertEqual((width, height - menu_bar), expected)
                self.bed.web.wait_report(mark, page="game", event="resize",
                                         width=expected[0], height=expected[1])

    def test_editing_shortcuts_reach_the_page(self):
        # The Edit menu shows these keys, but the page sees them first, as a game
        # with its own undo expects.
        for keys in ("ctrl+z", "ctrl+shift+z", "ctrl+x", "ctrl+c", "ctrl+v", "ctrl+a"):
            with self.subTest(keys=keys):
                mark = self.bed.web.mark()
                self.bed.key(self.window, keys)
                self.bed.web.wait_report(mark, page="game", event="key " + keys)


if __name__ == "__main__":
    bed.main()
