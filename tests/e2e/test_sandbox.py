"""The web content runs in a sandbox where bubblewrap works, and without one, still
running, where it does not; a page of the game host reads no local file."""

import json
import secrets

import bed
from processes import ancestors_of, executable_name
from web import PAGES

# An ordinary user's bubblewrap runs nested in the bed's user namespace, which root's
# does not: e2e.ordinary_user also runs this test as an ordinary user.
ALSO_AS_ORDINARY_USER = True
# Where the engine runs bubblewrap from.
BUBBLEWRAP = "/usr/bin/bwrap"
NO_SANDBOX = "web content runs without a sandbox"


class Sandboxed(bed.BedTestCase):

    def test_web_process_runs_inside_bubblewrap_and_the_game_loads(self):
        mark = self.bed.web.mark()
        program = self.bed.start()
        loaded = self.bed.web.wait_report(mark, page="game", event="load")
        self.assertEqual(loaded["href"], self.bed.game_url)
        box = bed.view_box(self.bed.geometry(program.window()), loaded["width"], loaded["height"])
        self.bed.wait_for_screen("game", bed.fills(bed.GAME_BACKGROUND, box))
        web_processes = program.web_processes()
        self.assertEqual(len(web_processes), 1, web_processes)
        chain = [executable_name(pid) for pid in ancestors_of(web_processes[0], program.pid)]
        self.assertIn("bwrap", chain)
        self.assertNotIn(NO_SANDBOX, program.stderr_text())

    def test_a_game_page_reads_no_local_file(self):
        # If the file ever loaded it would hand its secret to the page and the server.
        secret = secrets.token_hex(16)
        home = self.bed.new_home()
        local_file = home / "saved-game.html"
        local_file.write_text(
            f"<!DOCTYPE html><p>{secret}</p><script>"
            "parent.postMessage(document.body.innerText, '*');"
            f"fetch('{self.bed.game_url}__report', {{method: 'POST', mode: 'no-cors', "
            "body: JSON.stringify({page: 'local-file', text: document.body.innerText})});"
            "</script>\n")
        page = (PAGES / "local_files.html").read_text()
        self.bed.web.serve(self.bed.game_url, page.replace("@FILE_URL@", local_file.as_uri()))
        self.addCleanup(self.bed.web.serve_page, self.bed.game_url, "game.html")

        mark = self.bed.web.mark()
        self.bed.start(home=home)
        done = self.bed.web.wait_report(mark, page="local-files", event="done")
        self.assertTrue(done["fetch"].startswith("failed: "), done["fetch"])
        self.assertEqual(done["frame"], "no message")
        self.assertNotIn(secret, json.dumps([self.bed.web.requests, self.bed.web.reports]))


class BubblewrapFails(bed.BedTestCase):
    """As where user namespaces are turned off: bubblewrap starts, cannot make its
    namespaces and says so."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        failing = cls.bed.folder / "bwrap"
        failing.write_text("#!/bin/sh\n"
                           "echo 'bwrap: No permissions to create a new namespace' >&2\n"
                           "exit 1\n")
        failing.chmod(0o755)
        cls.bed.bind_over(failing, BUBBLEWRAP)

    def test_program_runs_without_the_sandbox_and_says_so(self):
        program = self.bed.start()
        loaded = self.bed.web.wait_report(page="game", event="load")
        window = program.window()
        box = bed.view_box(self.bed.geometry(window), loaded["width"], loaded["height"])
        self.bed.wait_for_screen("game-without-sandbox", bed.fills(bed.GAME_BACKGROUND, box))
        for pid in program.web_processes():
            chain = [executable_name(p) for p in ancestors_of(pid, program.pid)]
            self.assertNotIn("bwrap", chain)

        self.bed.key(window, "ctrl+q")
        self.assertEqual(program.wait(20), 0, program.stderr_text())
        self.assertEqual(program.stderr_text().splitlines(), [
            f"corvadel-desktop: {BUBBLEWRAP} fails here (bwrap: No permissions to create a new"
            f" namespace); {NO_SANDBOX}"])


if __name__ == "__main__":
    bed.main()
