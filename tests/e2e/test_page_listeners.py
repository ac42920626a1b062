"""Page listeners and resources follow the document that made them: a game page that
comes back from the back/forward cache hears its own listeners, and no other page's, but
finds its resources gone; a page that leaves for another site leaves nothing the next
page can reach or see, even what it asks for on its way out; and a document's many
listeners hear an event once each, up to the limit."""

from pathlib import Path
from urllib.parse import urljoin

import bed

PAGES = Path(__file__).resolve().parent / "pages"


class PageListeners(bed.BedTestCase):

    def test_a_page_back_from_the_cache_hears_its_own_listeners_only(self):
        web = self.bed.web
        web.serve_page(self.bed.game_url, "listeners.html", storable=True)
        web.serve_page(urljoin(self.bed.game_url, "second"), "listeners.html", storable=True)
        self.bed.start()
        first = web.wait_report(page="listeners", event="listening", role="first")
        second = web.wait_report(page="listeners", event="listening", role="second")
        back = web.wait_report(page="listeners", event="heard", timeout=30)
        self.assertEqual(back["instance"], first["instance"], "the first page, kept in the cache")
        self.assertEqual(back["heard"], [{"listener": "first 1", "payload": {"from": "first back"}},
                                         {"listener": "first 2", "payload": {"from": "first back"}}])
        self.assertEqual(len(set(first["ids"] + second["ids"])), 4)
        self.assertEqual(back["image"], f"rejected unknown resource {first['image']}")


class Documents(bed.BedTestCase):

    def documents_page(self):
        """documents.html, told the hosting domain it leaves for."""
        return (PAGES / "documents.html").read_text().replace("HOSTING_DOMAIN",
                                                              f'"{self.bed.settings["hosting_domain"]}"')

    def leave_first_page(self, second_body, second_headers=None):
        """Starts on documents.html's first page, which shows its own menu in the bar and
        then leaves for the second site, served second_body; returns the program and a
        count of the titles in the menu bar of a screenshot."""
        web = self.bed.web
        web.serve(self.bed.game_url, self.documents_page())
        web.serve(f"https://cdn.{self.bed.settings['hosting_domain']}/documents", second_body,
                  headers=second_headers)
        go = web.hold(urljoin(self.bed.game_url, "__go"))
        self.bed.window_manager()
        program = self.bed.start()
        self.addCleanup(program.kill)  # the next test's window takes the screen
        shown = web.wait_report(page="documents", event="shown")
        geometry = self.bed.settled_geometry(program.window())
        bar = geometry[3] - shown["height"]
        x, y, width, _ = geometry

        def titles(shot):
            return len(shot.ink_runs((x, y, x + width, y + bar), "x", gap=6))

        self.bed.wait_for_screen("the first page's menu in the bar", lambda shot: titles(shot) == 1)
        go.set()
        return program, titles

    def test_a_page_leaving_for_another_site_leaves_nothing_behind(self):
        program, titles = self.leave_first_page(self.documents_page())
        probed = self.bed.web.wait_report(page="documents", event="probed", timeout=60)
        self.assertEqual(probed["found"], [])
        self.bed.wait_for_screen("the program's own menu bar", lambda shot: titles(shot) == bed.PROGRAM_MENU_TITLES)
        self.assertTrue(program.running())

    def test_a_page_whose_scripts_may_not_run_takes_the_old_menu_away(self):
        program, titles = self.leave_first_page("<!DOCTYPE html><title>No scripts</title><p>No scripts here.",
                                                {"Content-Security-Policy": "sandbox allow-same-origin"})
        self.bed.wait_for_screen("the program's own menu bar", lambda shot: titles(shot) == bed.PROGRAM_MENU_TITLES,
                                 timeout=20)
        self.assertTrue(program.running())

    def test_a_document_hears_an_event_once_for_each_of_its_listeners_up_to_the_limit(self):
        self.bed.web.serve_page(self.bed.game_url, "many_listeners.html")
        self.bed.start()
        done = self.bed.web.wait_report(page="many_listeners", event="done", timeout=120)
        self.assertEqual(done["over"], "rejected a document may hold at most 1024 listeners; unlisten some first")
        self.assertEqual((done["distinct"], done["counts"], done["wrong"]), (1024, [1], 0))


if __name__ == "__main__":
    bed.main()
