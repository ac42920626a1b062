"""A call's rights come from the load the window itself committed for the calling
document, never from what the web process says.

Each row of the table is one run of the program on pages/rights.html, from a game
page that first makes a call it may make (the control), along one way a page of
another site could try to take the game's rights, or the game page could lose its
own. A second case loads an extension beside the bridge's own that stands in for a
web process lying on the bridge: made-up documents and addresses, another
document's id and the caller's address in a message get nothing."""

import json
import os
import re
import shutil
import time
from pathlib import Path
from urllib.parse import unquote, urljoin, urlsplit

import bed

PAGES = Path(__file__).resolve().parent / "pages"
PRODUCT = 'resolved "Corvadel"'
NOT_ALLOWED = "rejected operation app.name not allowed"
NOT_SHOWN = "rejected the calling document is no longer shown"


def rid_of(answer):
    """The resource id in a "resolved <id>" answer."""
    match = re.fullmatch(r"resolved (\d+)", answer)
    if not match:
        raise AssertionError(f"expected a resource id, got {answer!r}")
    return int(match.group(1))


class RightsBed(bed.BedTestCase):
    """A bed serving pages/rights.html as the game's pages and another site's."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        settings, web = cls.bed.settings, cls.bed.web
        game, site = cls.bed.game_url, settings["site_domain"]
        # Pages of another site stay in the window when their address mentions the game's domain.
        cls.urls = {"GAME": urljoin(game, "rights"), "OTHER": f"https://www.example.org/{site}/rights",
                    "HELD_OTHER": f"https://www.example.org/{site}/held", "SLOW_GAME": urljoin(game, "slow"),
                    "NOWHERE": f"https://nowhere.{site}/", "NO_SCRIPT": f"https://cdn.{settings['hosting_domain']}/no-script",
                    "EARLY": urljoin(game, "early")}
        page = (PAGES / "rights.html").read_text()
        for name, value in cls.urls.items():
            page = page.replace("{{" + name + "}}", value)
        for name in ("GAME", "OTHER", "HELD_OTHER", "EARLY"):
            web.serve(cls.urls[name], page, storable=True)
        cls.bed.window_manager()

    def run_row(self, row):
        """Starts the program on row's first game page; returns the program, a mark in the
        servers' logs before it and its control answer."""
        web = self.bed.web
        web.serve(self.bed.game_url, f"<!DOCTYPE html><script>location.replace('rights?row={row}&step=game')</script>")
        mark = web.mark()
        program = self.bed.start()
        self.addCleanup(program.kill)
        control = web.wait_report(mark, page="rights", row=row, event="control")
        self.assertIn("control", control)
        return program, mark, control



class CallRights(RightsBed):

    def test_rights_follow_the_committed_load(self):
        web = self.bed.web
        for row, checks in ROWS.items():
            with self.subTest(row=row):
                checks(self, web, row)


def stopped(test, web, row):
    """A page of another site that starts a load of a slow game address and stops it keeps no rights."""
    slow = web.hold(test.urls["SLOW_GAME"])
    test.addCleanup(slow.set)
    _, mark, control = test.run_row(row)
    rid_of(control["control"])
    after = web.wait_report(mark, page="rights", row=row, event="after", timeout=30)
    test.assertEqual(after["names"], [NOT_ALLOWED])


def unresolvable(test, web, row):
    """Nor one whose load of an unresolvable host of the game's domain fails."""
    _, mark, control = test.run_row(row)
    rid_of(control["control"])
    after = web.wait_report(mark, page="rights", row=row, event="after", timeout=30)
    test.assertEqual(after["names"], [NOT_ALLOWED])


def leaving(test, web, row):
    """What a page of another site asks for as it leaves for a game page makes nothing."""
    program, mark, control = test.run_row(row)
    after = web.wait_report(mark, page="rights", row=row, step="after", event="after", timeout=30)
    test.assertEqual(rid_of(after["image"]), rid_of(control["control"]) + 1, "no image made in between")
    window = program.window()
    bar = test.bed.settled_geometry(window)[3] - after["height"]
    test.assertEqual(len(test.bed.menu_titles(window, bar)), bed.PROGRAM_MENU_TITLES)


def in_flight(test, web, row):
    """A game page keeps its rights while its load of another site is in flight, and loses them once it commits."""
    release = web.hold(test.urls["HELD_OTHER"])
    test.addCleanup(release.set)
    _, mark, control = test.run_row(row)
    rid_of(control["control"])
    [[during]] = bed.wait_until(test.bed.opened, 30, "the answers given while the load was in flight")
    test.assertEqual(json.loads(unquote(urlsplit(during).query)), [PRODUCT])
    release.set()
    after = web.wait_report(mark, page="rights", row=row, step="other", event="after", timeout=30)
    test.assertEqual(after["names"], [NOT_ALLOWED])


def restored(test, web, row):
    """A game page keeps its rights after pushState, and has them back from the back/forward cache."""
    _, mark, control = test.run_row(row)
    pushed = web.wait_report(mark, page="rights", row=row, event="pushed", timeout=30)
    test.assertEqual(pushed["names"], [PRODUCT])
    back = web.wait_report(mark, page="rights", row=row, event="restored", timeout=30)
    test.assertEqual(back["names"], [PRODUCT])
    test.assertEqual(rid_of(back["image"]), rid_of(control["control"]) + 1)


def no_script(test, web, row):
    """A page whose scripts may not run takes the game page's menu away as soon as it is shown."""
    leave = web.hold(urljoin(test.bed.game_url, "__leave"))
    test.addCleanup(leave.set)
    web.serve(test.urls["NO_SCRIPT"], "<!DOCTYPE html><title>No scripts</title>" + "<!-- padding -->" * 256
              + "<p>No scripts here.", headers={"Content-Security-Policy": "sandbox allow-same-origin"})
    rest = web.hold_rest(test.urls["NO_SCRIPT"], 2048)  # shown, but not loaded to its end
    test.addCleanup(rest.set)
    program, mark, _ = test.run_row(row)
    menu = web.wait_report(mark, page="rights", row=row, event="menu", timeout=30)
    test.assertEqual(menu["menu"], "resolved null")
    window = program.window()
    bar = test.bed.settled_geometry(window)[3] - menu["height"]
    bed.wait_until(lambda: len(test.bed.menu_titles(window, bar)) == 1, 20, "the game's menu in the bar")
    leave.set()
    web.wait_request(test.urls["NO_SCRIPT"], mark)
    bed.wait_until(lambda: len(test.bed.menu_titles(window, bar)) == bed.PROGRAM_MENU_TITLES, 20,
                   "the program's own menu while the page has not finished loading")
    test.bed.screenshot("own-menu-while-loading")


class LyingWebProcess(RightsBed):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        extensions = Path(cls.bed.program).parent / "web-extensions"
        folder = cls.bed.folder / "web-extensions"
        shutil.copytree(extensions, folder)
        shutil.copy2(os.environ["STAND_IN_EXTENSION"], folder)
        cls.bed.bind_over(folder, str(extensions))  # in this bed's mount namespace only

    def test_a_notice_and_a_call_that_come_before_their_commit_wait_for_it(self):
        web = self.bed.web
        commit = web.hold(self.urls["EARLY"])
        self.addCleanup(commit.set)
        _, mark, _ = self.run_row("early")
        web.wait_request(self.urls["EARLY"], mark)
        time.sleep(1)  # the notice and the call, sent as the load was requested, wait at the window meanwhile
        commit.set()
        answers = web.wait_report(mark, page="stand-in", timeout=30)["answers"]
        self.assertEqual(answers, {"early app.name": PRODUCT}, "judged by the address committed after it")

    def test_what_a_lying_web_process_names_gets_nothing(self):
        web = self.bed.web
        program, mark, control = self.run_row("forged")
        lies = web.wait_report(mark, page="stand-in", timeout=30)["answers"]
        refused = {"window.cursor_position": NOT_SHOWN, "path.resolve_directory": NOT_SHOWN,
                   "menu.new": NOT_SHOWN, "menu.set_as_window_menu": NOT_SHOWN}
        self.assertEqual(lies, {
            **{f"{who} {name}": answer for who in ("made-up local", "made-up game", "game")
               for name, answer in refused.items()},
            "own window.cursor_position": "rejected operation window.cursor_position not allowed",
            "game address window.cursor_position": "rejected the call is not a bridge call",
        })
        after = web.wait_report(mark, page="rights", row="forged", step="after", event="after", timeout=30)
        self.assertEqual(rid_of(after["image"]), rid_of(control["control"]) + 1, "nothing made in between")
        window = program.window()
        bar = self.bed.settled_geometry(window)[3] - after["height"]
        self.assertEqual(len(self.bed.menu_titles(window, bar)), bed.PROGRAM_MENU_TITLES)
        said = [line for line in program.stderr_text().splitlines() if "did not load" in line]
        self.assertEqual(len(said), 1, "said once, however often it lies")


ROWS = {"stopped": stopped, "unresolvable": unresolvable, "leaving": leaving, "in_flight": in_flight,
        "restored": restored, "no_script": no_script}


if __name__ == "__main__":
    bed.main()
