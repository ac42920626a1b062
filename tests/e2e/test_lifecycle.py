"""How the program ends, what its arguments do, and what a second launch does."""

import time

import bed

JUNK_ARGUMENTS = ("--help", "--version", "https://www.example.org/", "-e", "1",
                  "--display=:99", "--gapplication-service")


class Ending(bed.BedTestCase):
    """Each way of closing the window or quitting ends the process with status 0."""

    WAYS = {
        "Ctrl+Q": lambda bed_, window: bed_.key(window, "ctrl+q"),
        "Ctrl+W": lambda bed_, window: bed_.key(window, "ctrl+w"),
        "close request": lambda bed_, window: bed_.request_close(window),
    }

    def test_each_way_ends_with_status_0(self):
        for way, end in self.WAYS.items():
            with self.subTest(way=way):
                mark = self.bed.web.mark()
                program = self.bed.start()
                self.bed.web.wait_report(mark, page="game", event="load")
                end(self.bed, program.window())
                self.assertEqual(program.wait(20), 0, program.stderr_text())

    def test_quit_while_the_game_is_still_loading(self):
        release = self.bed.web.hold(self.bed.game_url)
        try:
            mark = self.bed.web.mark()
            program = self.bed.start()
            self.bed.web.wait_request(self.bed.game_url, mark)  # and its answer waits
            self.bed.key(program.window(), "ctrl+q")
            self.assertEqual(program.wait(20), 0, program.stderr_text())
        finally:
            release.set()


class NoDisplay(bed.BedTestCase):

    def test_no_display_ends_with_101_and_says_why(self):
        program = self.bed.start(env={"DISPLAY": ":999"})  # no X server there
        self.assertEqual(program.wait(20), 101)
        self.assertIn("running the application failed: cannot open display", program.stderr_text())


class Arguments(bed.BedTestCase):

    def test_arguments_change_nothing(self):
        program = self.bed.start(*JUNK_ARGUMENTS)
        loaded = self.bed.web.wait_report(page="game", event="load")
        self.assertEqual(loaded["href"], self.bed.game_url)
        self.assertEqual((loaded["width"], loaded["height"]), (1280, 800))
        window = program.window()
        self.assertEqual(self.bed.x("xdotool", "getwindowname", str(window)).strip(), "Corvadel")
        self.assertEqual(self.bed.web.requests_for("www.example.org"), [])
        self.assertEqual(self.bed.opened(), [])
        self.bed.key(window, "ctrl+q")
        self.assertEqual(program.wait(20), 0, program.stderr_text())


class SecondLaunch(bed.BedTestCase):
    """With a session bus the program is unique: a second launch hands over and ends."""

    def test_second_launch_opens_no_second_window(self):
        bus = {"DBUS_SESSION_BUS_ADDRESS": self.bed.session_bus()}
        first = self.bed.start(env=bus)
        self.bed.web.wait_report(page="game", event="load")
        window = first.window()
        mark = self.bed.web.mark()

        second = self.bed.start(home=first.home, env=bus)
        self.assertEqual(second.wait(20), 0, second.stderr_text())
        time.sleep(1)  # a second window would be mapped by now
        self.assertEqual(self.bed.windows(), [window])
        self.assertTrue(first.running())
        self.assertEqual(self.bed.web.gets_of(self.bed.game_url, mark), [],
                         "the game was not loaded again")

        self.bed.key(window, "ctrl+q")
        self.assertEqual(first.wait(20), 0, first.stderr_text())


if __name__ == "__main__":
    bed.main()
