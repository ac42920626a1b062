"""Updates through apt, as a player gets them: the package installed from its signed
repository, served over HTTP at the packages' update address, then upgraded to the next
version with the player's login and window size kept. A repository whose index was
changed after signing, or signed with a key the machine lacks, is refused; removing the
package leaves apt working and purging it leaves no source, key or program. Beside
that, the choices of the maintainer scripts that add the apt source, case by case.

apt in the bed sees only the test's repository: empty sources, keys, settings, lists
and cache are mounted over the machine's, so it never reaches Debian's mirrors nor
upgrades a package of the machine. It installs with the machine's dpkg, so it runs
only as root (CTest counts it skipped otherwise), never beside package.install.
"""

import functools
import gzip
import os
import shutil
import subprocess
import sys
import threading
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from urllib.parse import urlsplit

import bed
from debian_package import (INSTALLED_PROGRAM, PACKAGE, InstallingTestCase, apt, installed_version, package_status,
                            start_from_entry)

MAKE_REPOSITORY = Path(__file__).resolve().parents[2] / "packaging" / "make-repository"
SOURCES = Path("/etc/apt/sources.list.d")
SOURCE = SOURCES / f"{PACKAGE}.sources"
SET_ASIDE = SOURCES / f"{PACKAGE}.sources.disabled"
KEYRING = Path(f"/usr/share/keyrings/{PACKAGE}-archive-keyring.gpg")
STATE = Path(f"/var/lib/{PACKAGE}")
ADDED = STATE / "update-source-added"
OPT_OUT = Path(f"/etc/default/{PACKAGE}")
APT_LISTS = "/var/lib/apt/lists"
# What apt reads besides the package database; the bed shows empty ones in their place.
APT_STATE = ("/etc/apt/sources.list", "/etc/apt/sources.list.d", "/etc/apt/trusted.gpg",
             "/etc/apt/trusted.gpg.d", "/etc/apt/apt.conf.d", "/etc/apt/preferences",
             "/etc/apt/preferences.d", APT_LISTS, "/var/cache/apt")
PLAYED_SIZE = (1100, 700)
TAMPERED_VERSION = "99.9.9"
ADDED_HERE = object()


def deb_field(package, field):
    return subprocess.run(["dpkg-deb", "--field", str(package), field], capture_output=True,
                          text=True, check=True).stdout.strip()


def deb822(path):
    """The fields of a one-paragraph deb822 file, comments left out."""
    fields = {}
    for line in Path(path).read_text().splitlines():
        if line and not line.startswith("#"):
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return fields


def hide_apt_state(the_bed):
    for path in APT_STATE:
        if os.path.exists(path):
            the_bed.hide(path)
    for folder in (f"{APT_LISTS}/partial", "/var/cache/apt/archives/partial"):
        os.makedirs(folder)


def apt_refuses(*arguments):
    """Runs apt-get, which must fail; returns what it printed."""
    try:
        output = apt(*arguments)
    except AssertionError as refusal:
        return str(refusal)
    raise AssertionError(f"apt-get {' '.join(arguments)} succeeded:\n{output}")


def signing_key_id(the_bed):
    """The long id of the key that signs the repository, as apt names it."""
    home = the_bed.folder / "gnupg"
    home.mkdir(mode=0o700, exist_ok=True)
    listing = bed.run("gpg", "--batch", "--homedir", str(home), "--with-colons", "--show-keys",
                      bed.OPTIONS.signing_key)
    fingerprint = next(line.split(":")[9] for line in listing.splitlines() if line.startswith("fpr:"))
    return fingerprint[-16:]


class Repository:
    """The packages' apt repository, made and signed by packaging/make-repository as a
    maintainer makes it, and served over HTTP at their update address."""

    def __init__(self, root, url, signing_key):
        address = urlsplit(url)
        self.folder = root / address.path.strip("/")
        self.signing_key = signing_key
        handler = functools.partial(QuietHandler, directory=str(root))
        self.server = ThreadingHTTPServer((address.hostname, address.port or 80), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def publish(self, package):
        bed.run(str(MAKE_REPOSITORY), str(self.folder), self.signing_key, str(package))

    def tamper(self, change):
        """Changes the index after signing, as whoever controls the server could; the
        compressed copy, which apt prefers, to match."""
        index = next(self.folder.glob("dists/stable/main/binary-*/Packages"))
        index.write_text(change(index.read_text()))
        index.with_suffix(".gz").write_bytes(gzip.compress(index.read_bytes()))

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class QuietHandler(SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


class Updates(InstallingTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.bed.window_manager()
        hide_apt_state(cls.bed)
        # apt downloads as the user _apt, which must reach the key of the first install.
        cls.bed.folder.chmod(0o711)
        cls.repository = Repository(cls.bed.folder / "web", bed.OPTIONS.update_url, bed.OPTIONS.signing_key)
        cls.addClassCleanup(cls.repository.close)

    def test_install_upgrade_keeping_the_players_data_refusals_and_purge(self):
        first, second = bed.OPTIONS.package, bed.OPTIONS.next_package
        self.repository.publish(first)
        self.install_from_repository(first)
        self.assertEqual(installed_version(), deb_field(first, "Version"))
        self.assertEqual(deb822(SOURCE), {
            "Types": "deb", "URIs": bed.OPTIONS.update_url, "Suites": "stable", "Components": "main",
            "Signed-By": str(KEYRING)}, "the package added its apt source")
        home = self.play_once()

        self.repository.publish(second)
        apt("update", "--error-on=any")  # from the package's own source and key
        apt("upgrade")
        self.assertEqual(installed_version(), deb_field(second, "Version"))
        self.check_kept(home)

        self.check_tampered_index_refused(second)
        self.check_missing_key_named()
        self.remove_and_purge()

    def install_from_repository(self, package):
        """Installs the package with apt from its repository, through a source of the
        test's own, naming the key the package carries, in a folder the package's
        scripts do not look in."""
        first_source = self.bed.folder / "first-source"
        first_source.mkdir()
        bed.run("dpkg-deb", "--extract", str(package), str(first_source / "package"))
        key = first_source / "package" / KEYRING.relative_to("/")
        first_source.chmod(0o755)
        (first_source / "first.sources").write_text(
            f"Types: deb\nURIs: {bed.OPTIONS.update_url}\nSuites: stable\nComponents: main\n"
            f"Signed-By: {key}\n")
        parts = f"Dir::Etc::SourceParts={first_source}"
        apt("-o", parts, "update", "--error-on=any")
        apt("-o", parts, "install", PACKAGE)

    def play_once(self):
        """Starts the program from its desktop entry, lets the game store its login,
        makes the window PLAYED_SIZE and quits; returns the home."""
        mark = self.bed.web.mark()
        program = start_from_entry(self.bed)
        self.addCleanup(program.kill)
        self.bed.web.wait_report(mark, page="game", event="saved")
        window = program.window()
        self.bed.resize(window, *PLAYED_SIZE)
        self.assertEqual(self.bed.settled_geometry(window)[2:], PLAYED_SIZE)
        self.bed.key(window, "ctrl+q")
        self.assertEqual(program.wait(20), 0, program.stderr_text())
        return program.home

    def check_kept(self, home):
        mark = self.bed.web.mark()
        program = start_from_entry(self.bed, home)
        self.addCleanup(program.kill)
        request = self.bed.web.wait_request(self.bed.game_url, mark)
        self.assertIn("session=kept", request["headers"].get("Cookie", ""), "still logged in")
        loaded = self.bed.web.wait_report(mark, page="game", event="load")
        self.assertEqual(loaded["stored"], "kept")
        window = program.window()
        self.assertEqual(os.readlink(f"/proc/{program.pid}/exe"), INSTALLED_PROGRAM)
        self.assertEqual(self.bed.settled_geometry(window)[2:], PLAYED_SIZE)
        self.assertEqual(loaded["width"], PLAYED_SIZE[0])
        self.bed.screenshot("after the upgrade")
        self.bed.key(window, "ctrl+q")
        self.assertEqual(program.wait(20), 0, program.stderr_text())

    def check_tampered_index_refused(self, package):
        version = deb_field(package, "Version")
        # apt fetches only the indices that differ from its copies: it has none now.
        for index in Path(APT_LISTS).glob("*_dists_*"):
            index.unlink()
        self.repository.tamper(lambda text: text.replace(f"Version: {version}\n",
                                                         f"Version: {TAMPERED_VERSION}\n"))
        refusal = apt_refuses("update", "--error-on=any")
        self.assertRegex(refusal, "Hash Sum mismatch|unexpected size")
        apt("upgrade")
        self.assertEqual(installed_version(), version, "nothing was installed")
        policy = bed.run("apt-cache", "policy", PACKAGE)
        self.assertNotIn(TAMPERED_VERSION, policy)

        self.repository.publish(package)
        apt("update", "--error-on=any")
        self.assertIn(version, bed.run("apt-cache", "policy", PACKAGE), "the honest index is read again")

    def check_missing_key_named(self):
        """With the key gone from the machine (an empty keyring in its place, in the bed
        only), apt names the key it lacks."""
        self.bed.hide(KEYRING)
        refusal = apt_refuses("update", "--error-on=any")
        self.assertIn(f"NO_PUBKEY {signing_key_id(self.bed)}", refusal)
        bed.run("umount", str(KEYRING))
        self.bed.mounts.remove(str(KEYRING))

    def remove_and_purge(self):
        apt("remove", PACKAGE)
        self.assertFalse(KEYRING.exists())
        self.assertEqual(sorted(SOURCES.iterdir()), [SET_ASIDE], "the source set aside")
        self.assertEqual(apt("update", "--error-on=any").strip(), "Reading package lists...",
                         "apt reads no source and keeps working")

        apt("purge", PACKAGE)
        self.assertEqual(package_status(), "not-installed")
        self.assertEqual(list(SOURCES.iterdir()), [])
        for path in (KEYRING, Path(INSTALLED_PROGRAM), STATE):
            self.assertFalse(path.exists(), f"{path} is left")


class SourceScripts(bed.BedTestCase):
    """What the package's maintainer scripts do with its apt source, case by case, run as
    dpkg runs them, with /etc/apt/sources.list.d, /etc/default and /var/lib of the bed's
    own in place of the machine's."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.scripts = cls.bed.folder / "scripts"
        bed.run("dpkg-deb", "--control", bed.OPTIONS.package, str(cls.scripts))
        for path in (*APT_STATE[:2], "/etc/default", "/var/lib"):
            if os.path.exists(path):
                cls.bed.hide(path)

    def setUp(self):
        self.clear()

    def clear(self):
        """Empties the bed's folders in place of the machine's."""
        for folder in (SOURCES, OPT_OUT.parent, STATE.parent):
            self.assertTrue(os.path.ismount(folder), f"{folder} is the bed's own")
            for path in folder.iterdir():
                shutil.rmtree(path) if path.is_dir() else path.unlink()

    def script(self, name, *arguments):
        """Runs a maintainer script; what it said on standard error."""
        return subprocess.run(["sh", str(self.scripts / name), *arguments], check=True, capture_output=True,
                              text=True).stderr

    def lay_out(self, files):
        for path, text in files.items():
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)

    def test_the_source_is_added_once_and_never_beside_the_administrators(self):
        url = bed.OPTIONS.update_url
        mine = SOURCES / "mine.list"
        ran = self.bed.folder / "ran"  # what a command in the settings would make, if it ran
        # What is there before configuring; what the package's source holds afterwards:
        # ADDED_HERE for the one the script writes, None for none, else the text kept.
        cases = {
            "first install": ({}, ADDED_HERE),
            "opted out before installing": ({OPT_OUT: "ADD_UPDATE_SOURCE=no\n"}, None),
            "opted out, quoted": ({OPT_OUT: 'ADD_UPDATE_SOURCE="no"\n'}, None),
            "opt-out commented out": ({OPT_OUT: "# ADD_UPDATE_SOURCE=no\n"}, ADDED_HERE),
            "opted out, single-quoted": ({OPT_OUT: "ADD_UPDATE_SOURCE='no'\n"}, None),
            "opted out, exported": ({OPT_OUT: "export ADD_UPDATE_SOURCE=no\n"}, None),
            "opted out, with a comment": ({OPT_OUT: "ADD_UPDATE_SOURCE=no # not on this machine\n"}, None),
            "opted out in capitals": ({OPT_OUT: "ADD_UPDATE_SOURCE=NO\n"}, None),
            "opted out as false": ({OPT_OUT: "  ADD_UPDATE_SOURCE=false\n"}, None),
            "opted out, ending in ;": ({OPT_OUT: "ADD_UPDATE_SOURCE=no;\n"}, None),
            "opted out, then in again": ({OPT_OUT: "ADD_UPDATE_SOURCE=off\nADD_UPDATE_SOURCE=yes\n"}, ADDED_HERE),
            "a value it does not understand": ({OPT_OUT: "ADD_UPDATE_SOURCE=maybe\n"}, None),
            "a command substitution": ({OPT_OUT: f"ADD_UPDATE_SOURCE=$(touch {ran})\n"}, None),
            "the administrator's line for the address, without its final /":
                ({mine: f"deb [signed-by=/etc/apt/keyrings/c.gpg] {url.rstrip('/')} stable main\n"}, None),
            "the administrator's deb822 source for the address":
                ({SOURCES / "mine.sources": f"Types: deb\nURIs: {url}\nSuites: stable\n"}, None),
            "the administrator's line commented out": ({mine: f"# deb {url} stable main\n"}, ADDED_HERE),
            "an address that only begins alike": ({mine: f"deb {url.rstrip('/')}-beta/ stable main\n"},
                                                  ADDED_HERE),
            "deleted by the administrator after an earlier install": ({ADDED: ""}, None),
            "changed by the administrator": ({ADDED: "", SOURCE: "Enabled: no\n"}, "Enabled: no\n"),
            "set aside by a removal": ({ADDED: "", SET_ASIDE: "Enabled: no\n"}, "Enabled: no\n"),
        }
        for name, (before, after) in cases.items():
            with self.subTest(name):
                self.clear()
                self.lay_out(before)
                said = self.script("postinst", "configure", "")
                unclear = name in ("a value it does not understand", "a command substitution")
                self.assertEqual(said.count("is not one of no, false, 0, off, yes, true, 1, on"), int(unclear))
                self.assertFalse(ran.exists(), "nothing in the settings runs")
                if after is ADDED_HERE:
                    self.assertEqual(deb822(SOURCE)["URIs"], url)
                    self.assertEqual(deb822(SOURCE)["Signed-By"], str(KEYRING))
                    self.assertTrue(ADDED.exists())
                else:
                    self.assertEqual(SOURCE.read_text() if SOURCE.exists() else None, after)
                for path, text in before.items():
                    if path not in (SOURCE, SET_ASIDE, ADDED):
                        self.assertEqual(path.read_text(), text, f"{path} left as it was")

    def test_removal_sets_the_source_aside_and_purging_deletes_it(self):
        self.script("postinst", "configure", "")
        written = SOURCE.read_text()
        self.script("postrm", "remove")
        self.assertEqual(list(SOURCES.iterdir()), [SET_ASIDE])
        self.assertEqual(SET_ASIDE.read_text(), written)
        self.script("postinst", "configure", "0.1")
        self.assertEqual(list(SOURCES.iterdir()), [SOURCE], "installed again, the source is back")
        self.script("postrm", "remove")
        self.script("postrm", "purge")
        self.assertEqual(list(SOURCES.iterdir()), [])
        self.assertFalse(STATE.exists())


if __name__ == "__main__":
    if os.geteuid() != 0:
        print(f"skipped: installing {PACKAGE} and running its maintainer scripts need root")
        sys.exit(bed.SKIPPED)
    bed.main()
