"""Website data outlives the program: a player who logged in stays logged in. Other
accounts on the computer cannot read it. The player can clear it from the Help menu."""

import json
import os
import subprocess
import sys
from pathlib import Path

import bed
from web import PAGES

# Looks as another account where there is one: e2e.ordinary_user also runs this test as
# an ordinary user, who has none.
ALSO_AS_ORDINARY_USER = True
IDENTIFIER = "com.corvadel.desktop"  # names the website data folders
NOBODY = 65534
HELP_MENU, CLEAR_GAME_DATA = 5, 0  # counted from 0 in the menu bar and the menu
DIALOG_TITLE = "^Clear Game Data$"
LEAVE_DIALOG_TITLE = "^Leave Game$"  # asked when the page asks to stay as it is left
# The game, asking once to stay when it is left.
ASKING_GAME = (PAGES / "game.html").read_text().replace(
    "</body>", "<script>addEventListener('beforeunload', (e) => e.preventDefault(), {once: true});"
    "</script>\n</body>")
# The game, with a load of a slow address in flight once it has saved, saving once more
# as it is left.
LOADING_GAME = (PAGES / "game.html").read_text().replace(
    "</body>", "<script>addEventListener('pagehide', () => localStorage.setItem('saved', 'on the way out'));"
    "addEventListener('load', () => setTimeout(() => { location.href = '/slow'; }, 500));</script>\n</body>")
# Run as another account: which of the paths given it can read or search.
READABLE_PATHS = ("import json, os, sys\n"
                  "print(json.dumps([p for p in json.loads(sys.argv[1])\n"
                  "                  if os.access(p, os.R_OK) or os.access(p, os.X_OK)]))\n")


def maps_id(map_file, wanted):
    """Whether this process's user namespace has an id for wanted (uid_map, gid_map)."""
    for line in Path(map_file).read_text().splitlines():
        inside, _, count = map(int, line.split())
        if inside <= wanted < inside + count:
            return True
    return False


def readable_as_nobody(paths):
    as_nobody = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]
    output = subprocess.run([*as_nobody, sys.executable, "-c", READABLE_PATHS,
                             json.dumps(list(map(str, paths)))],
                            check=True, capture_output=True, text=True).stdout
    return json.loads(output)


def open_to_others(path, bits):
    """Whether an account other than ours may use path as the permission bits say (r=4,
    x=1): by its owner's bits if another account owns it, else by its group's and
    others' bits, since another account may be in the group."""
    status = os.stat(path)
    owner = status.st_uid != os.geteuid() and status.st_mode & (bits << 6)
    return bool(owner or status.st_mode & (bits << 3 | bits))


def readable_by_mode_bits(paths):
    readable = []
    for path in map(Path, paths):
        reachable = all(open_to_others(folder, 1) for folder in path.parents)
        if reachable and (open_to_others(path, 4) or open_to_others(path, 1)):
            readable.append(str(path))
    return readable


def other_account_check():
    """How this run can tell what another account reads: by being one (root, or a user
    namespace with a second id mapped) or, in a user namespace that maps only our own
    id, from the mode bits and owners along each path."""
    if maps_id("/proc/self/uid_map", NOBODY) and maps_id("/proc/self/gid_map", NOBODY):
        return "as uid 65534", readable_as_nobody
    return "from the mode bits and owners along each path (no second id here)", readable_by_mode_bits


class WebsiteData(bed.BedTestCase):

    def test_cookie_and_local_storage_survive_a_restart(self):
        first = self.bed.start()
        loaded = self.bed.web.wait_report(page="game", event="load")
        self.assertEqual((loaded["cookie"], loaded["stored"]), ("", None), "a fresh home")
        self.bed.web.wait_report(page="game", event="saved")
        self.bed.key(first.window(), "ctrl+q")
        self.assertEqual(first.wait(20), 0, first.stderr_text())

        mark = self.bed.web.mark()
        second = self.bed.start(home=first.home)
        request = self.bed.web.wait_request(self.bed.game_url, mark)
        self.assertIn("session=kept", request["headers"].get("Cookie", ""))
        loaded = self.bed.web.wait_report(mark, page="game", event="load")
        self.assertIn("session=kept", loaded["cookie"])
        self.assertEqual(loaded["stored"], "kept")
        self.bed.key(second.window(), "ctrl+q")
        self.assertEqual(second.wait(20), 0, second.stderr_text())

    def test_no_other_account_reads_the_website_data_whatever_the_umask(self):
        how, readable_by_others = other_account_check()
        print(f"checking what other accounts read {how}", flush=True)
        # As in a usual home, everything on the way to the data is open to all.
        self.bed.folder.chmod(0o711)
        for left_open_before in (False, True):
            with self.subTest(left_open_before=left_open_before):
                home = self.bed.new_home()
                folders = [home / "data" / IDENTIFIER, home / "cache" / IDENTIFIER]
                for folder in folders:
                    folder.parent.mkdir(exist_ok=True)
                    folder.parent.chmod(0o755)
                    if left_open_before:  # by an earlier version
                        folder.mkdir()
                        folder.chmod(0o755)
                        (folder / "earlier").write_text("from an earlier version\n")
                        (folder / "earlier").chmod(0o644)
                home.chmod(0o755)

                mark = self.bed.web.mark()
                program = self.bed.start(home=home, umask=0o022)
                self.bed.web.wait_report(mark, page="game", event="saved")
                self.bed.key(program.window(), "ctrl+q")
                self.assertEqual(program.wait(20), 0, program.stderr_text())

                data = [path for folder in folders for path in [folder, *folder.rglob("*")]]
                self.assertIn(folders[0] / "cookies.sqlite", data)
                self.assertEqual(readable_by_others(data), [])
                self.assertEqual([oct(f.stat().st_mode & 0o777) for f in folders], ["0o700"] * 2)
                self.assertEqual(readable_by_others([folders[0].parent]), [str(folders[0].parent)],
                                 "the check sees what others can read")


class ClearingGameData(bed.BedTestCase):
    """Help → Clear Game Data… asks first; Cancel, the default, keeps everything."""

    def start_with_saved_data(self, home=None):
        mark = self.bed.web.mark()
        program = self.bed.start(home=home)
        loaded = self.bed.web.wait_report(mark, page="game", event="load")
        self.bed.web.wait_report(mark, page="game", event="saved")
        window = program.window()
        bar = self.bed.settled_geometry(window)[3] - loaded["height"]
        return program, window, bar

    def open_dialog(self, program, window, bar, name):
        """Chooses the menu item; returns the dialog and its text, once painted."""
        self.bed.choose_from_menu(window, bar, HELP_MENU, CLEAR_GAME_DATA)
        dialog = bed.wait_until(lambda: self.bed.windows(DIALOG_TITLE, program.pid), 10,
                                "the dialog")[0]
        self.assertEqual(self.bed.x_property("WM_TRANSIENT_FOR", dialog), [window])
        x, y, width, height = self.bed.geometry(dialog)

        def painted():  # down to its buttons
            text = " ".join(self.bed.screenshot().read_text((x, y, x + width, y + height)))
            return text if "Clear Data" in text else None
        text = bed.wait_until(painted, 10, "the dialog to be painted")
        self.bed.screenshot(name)
        self.dialog_box = (x, y, x + width, y + height)
        return dialog, text

    def close_dialog(self, program):
        bed.wait_until(lambda: not self.bed.windows(DIALOG_TITLE, program.pid), 10,
                       "the dialog to close")

    def assert_repainted(self, box, name):
        """The game shows again where a closed dialog stood: on this screen without a
        compositor, nothing else repaints a still page."""
        self.bed.wait_for_screen(name, bed.fills(bed.GAME_BACKGROUND, box, inset=3), timeout=5)

    def reload_and_read(self, window):
        mark = self.bed.web.mark()
        self.bed.key(window, "ctrl+r")
        loaded = self.bed.web.wait_report(mark, page="game", event="load")
        return loaded["cookie"], loaded["stored"]

    def test_cancel_is_the_default_and_keeps_the_data(self):
        program, window, bar = self.start_with_saved_data()
        dialog, text = self.open_dialog(program, window, bar, "dialog")
        for words in ("Clear all game data?", "signed out", "on this computer", "Cancel", "Clear Data"):
            self.assertIn(words, text)
        self.bed.key(dialog, "Return")
        self.close_dialog(program)
        self.assert_repainted(self.dialog_box, "dialog closed")
        self.assertEqual(self.reload_and_read(window), ("session=kept", "kept"))

    def test_a_page_that_asks_to_stay_is_left_only_on_the_players_word(self):
        self.bed.web.serve(self.bed.game_url, ASKING_GAME)
        self.addCleanup(self.bed.web.serve_page, self.bed.game_url, "game.html")
        for answer, key, data in (("Stay", "Return", ("session=kept", "kept")),
                                  ("Leave", "alt+l", ("", None))):
            with self.subTest(answer):
                program, window, bar = self.start_with_saved_data()
                self.addCleanup(program.kill)
                x, y, width, height = self.bed.geometry(window)
                self.bed.click(x + width // 2, y + height - 50)  # a page asks only once used
                dialog, _ = self.open_dialog(program, window, bar, "dialog")
                self.bed.key(dialog, "alt+l")  # Clear Data
                self.close_dialog(program)
                leave = bed.wait_until(lambda: self.bed.windows(LEAVE_DIALOG_TITLE, program.pid), 10,
                                       "the question whether to leave")[0]
                self.assertEqual(self.bed.x_property("WM_TRANSIENT_FOR", leave), [window])
                left, top, width, height = self.bed.geometry(leave)
                question = (left, top, left + width, top + height)
                self.bed.wait_for_screen(f"asked to stay, answering {answer}", lambda shot: (
                    "Leave the game" in " ".join(shot.read_text(question))), timeout=10)
                mark = self.bed.web.mark()
                self.bed.key(leave, key)
                bed.wait_until(lambda: not self.bed.windows(LEAVE_DIALOG_TITLE, program.pid), 10,
                               "the question to close")
                if answer == "Leave":
                    loaded = self.bed.web.wait_report(mark, page="game", event="load")
                    self.assertEqual((loaded["cookie"], loaded["stored"]), data)
                else:
                    self.assert_repainted(question, "question closed")
                    # Nothing is left waiting for a load: reloads, much later, clear nothing.
                    self.assertEqual(self.reload_and_read(window), data)
                    self.bed.web.wait_report(mark, page="game", event="saved")
                    self.assertEqual(self.reload_and_read(window), data)
                self.bed.key(window, "ctrl+q")
                self.assertEqual(program.wait(20), 0, program.stderr_text())

    def test_what_a_game_with_a_load_in_flight_saves_as_it_goes_is_cleared_too(self):
        web = self.bed.web
        web.serve(self.bed.game_url, LOADING_GAME)
        self.addCleanup(web.serve_page, self.bed.game_url, "game.html")
        slow = web.hold(self.bed.game_url + "slow")
        self.addCleanup(slow.set)
        home = self.bed.new_home()
        mark = web.mark()
        program, window, bar = self.start_with_saved_data(home)
        web.wait_request(self.bed.game_url + "slow", mark)
        dialog, _ = self.open_dialog(program, window, bar, "dialog-load-in-flight")
        game = web.hold(self.bed.game_url)  # so that it saves nothing after the clearing
        self.addCleanup(game.set)
        mark = web.mark()
        self.bed.key(dialog, "alt+l")
        web.wait_request(self.bed.game_url, mark)  # the start page is back: the clearing is done
        self.bed.key(window, "ctrl+q")
        self.assertEqual(program.wait(20), 0, program.stderr_text())
        game.set()

        mark = web.mark()
        next_start = self.bed.start(home=home)
        loaded = web.wait_report(mark, page="game", event="load")
        self.assertEqual((loaded["cookie"], loaded["stored"]), ("", None))
        next_start.kill()

    def test_clearing_empties_the_data_at_once_and_for_the_next_start(self):
        home = self.bed.new_home()
        # Kept by the window beside the website data; not the engine's to clear.
        window_state = home / ".local" / "state" / IDENTIFIER / "window-state"
        window_state.parent.mkdir(parents=True)
        window_state.write_text("kept\n")
        program, window, bar = self.start_with_saved_data(home)

        dialog, _ = self.open_dialog(program, window, bar, "dialog")
        mark = self.bed.web.mark()
        self.bed.key(dialog, "alt+l")  # Clear Data
        self.close_dialog(program)
        request = self.bed.web.wait_request(self.bed.game_url, mark)
        self.assertNotIn("Cookie", request["headers"])
        loaded = self.bed.web.wait_report(mark, page="game", event="load")
        self.assertEqual((loaded["cookie"], loaded["stored"]), ("", None))
        self.bed.web.wait_report(mark, page="game", event="saved")

        # Cleared again with the game held back, so that it saves nothing afterwards; its
        # request shows that the start page is back, the clearing done.
        dialog, _ = self.open_dialog(program, window, bar, "dialog-again")
        release = self.bed.web.hold(self.bed.game_url)
        self.addCleanup(release.set)
        mark = self.bed.web.mark()
        self.bed.key(dialog, "alt+l")
        request = self.bed.web.wait_request(self.bed.game_url, mark)
        self.assertNotIn("Cookie", request["headers"])
        self.bed.key(window, "ctrl+q")
        self.assertEqual(program.wait(20), 0, program.stderr_text())
        release.set()

        mark = self.bed.web.mark()
        next_start = self.bed.start(home=home)
        loaded = self.bed.web.wait_report(mark, page="game", event="load")
        self.assertEqual((loaded["cookie"], loaded["stored"]), ("", None))
        self.assertEqual(window_state.read_text(), "kept\n")
        self.bed.key(next_start.window(), "ctrl+q")
        self.assertEqual(next_start.wait(20), 0, next_start.stderr_text())


if __name__ == "__main__":
    bed.main()
