"""Website data outlives the program: a player who logged in stays logged in. Other
accounts on the computer cannot read it."""

import json
import os
import subprocess
import sys

import bed

IDENTIFIER = "com.corvadel.desktop"  # names the website data folders
NOBODY = "65534"
# Run as another account: which of the paths given it can read or search.
READABLE_PATHS = ("import json, os, sys\n"
                  "print(json.dumps([p for p in json.loads(sys.argv[1])\n"
                  "                  if os.access(p, os.R_OK) or os.access(p, os.X_OK)]))\n")


def readable_by_others(paths):
    as_nobody = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]
    output = subprocess.run([*as_nobody, sys.executable, "-c", READABLE_PATHS,
                             json.dumps(list(map(str, paths)))],
                            check=True, capture_output=True, text=True).stdout
    return json.loads(output)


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


if __name__ == "__main__":
    bed.main()
