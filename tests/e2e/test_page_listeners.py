"""Page listeners follow the document that made them: a game page that comes back
from the back/forward cache hears its own listeners, and no other page's."""

from urllib.parse import urljoin

import bed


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


if __name__ == "__main__":
    bed.main()
