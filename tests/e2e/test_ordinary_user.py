"""The bed for contributors without root: an ordinary user runs the end-to-end tests
inside a user namespace of their own, and where the system refuses one, the tests are
skipped with a line saying why, never failed.

Each case runs end-to-end tests from a copy of the bed, the program and its settings that
anyone may read, as a throwaway user made for it (needs root) or, without root, as us:
test_start.py, and every test that switches ids or relies on root, which says so with
ALSO_AS_ORDINARY_USER = True, since CI, running as root, would not see them fail for an
ordinary user.
"""

import importlib
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import bed
import processes

HERE = Path(__file__).resolve().parent
# What unshare says when the system refuses a user namespace to an ordinary user.
REFUSAL = "unshare: unshare failed: Operation not permitted"


class OrdinaryUser(unittest.TestCase):

    def setUp(self):
        self.user = self.make_user() if os.geteuid() == 0 else None
        self.folder = Path(tempfile.mkdtemp(prefix="corvadel-ordinary-user-"))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.folder.chmod(0o755)
        shutil.copytree(HERE, self.folder / "e2e", ignore=shutil.ignore_patterns("__pycache__"))
        shutil.copy2(OPTIONS.program, self.folder / "program")
        # The page bridge's web-process half and the image decoder, which the program finds beside itself.
        shutil.copytree(Path(OPTIONS.program).parent / "web-extensions", self.folder / "web-extensions")
        shutil.copy2(Path(OPTIONS.program).parent / bed.IMAGE_DECODER, self.folder / bed.IMAGE_DECODER)
        shutil.copy2(OPTIONS.settings, self.folder / "settings.json")
        self.artifacts = self.folder / "artifacts"
        self.artifacts.mkdir()
        if self.user:
            os.chown(self.artifacts, *self.user)

    def make_user(self):
        """A system user with no home, removed again after the test: (uid, gid)."""
        name = f"corvadel-e2e-{os.getpid()}"
        subprocess.run(["useradd", "--system", "--user-group", "--no-create-home",
                        "--shell", "/usr/sbin/nologin", name], check=True)
        self.addCleanup(subprocess.run, ["userdel", name], check=True)
        entry = pwd.getpwnam(name)
        return entry.pw_uid, entry.pw_gid

    def run_as_user(self, *command, fake_bin=None, timeout=None):
        """Runs command as the ordinary user, fake_bin first on PATH if given."""
        path = f"{fake_bin}:{os.environ['PATH']}" if fake_bin else os.environ["PATH"]
        environment = {"PATH": path, "HOME": str(self.folder), "LANG": "C.UTF-8",
                       "PYTHONDONTWRITEBYTECODE": "1", **processes.sanitizer_settings()}
        as_user = []
        if self.user:
            uid, gid = self.user
            as_user = ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups", "--"]
        return subprocess.run([*as_user, *command], env=environment, capture_output=True, text=True,
                              timeout=timeout)

    def run_test(self, name, fake_bin=None):
        return self.run_as_user(sys.executable, self.folder / "e2e" / f"{name}.py",
                                "--program", self.folder / "program", "--settings", self.folder / "settings.json",
                                "--artifacts", self.artifacts / name, fake_bin=fake_bin, timeout=240)

    def test_runs_in_a_user_namespace(self):
        if not self.user:
            self.skipTest("making an ordinary user to run the tests as needs root")
        allowed = self.run_as_user("unshare", "--map-root-user", "--net", "true")
        if allowed.returncode != 0:
            self.skipTest(f"this system refuses user namespaces to ordinary users: {allowed.stderr.strip()}")
        for name in tests_for_ordinary_users():
            with self.subTest(test=name):
                result = self.run_test(name)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                logs = list((self.artifacts / name).rglob("program-*.log"))
                self.assertTrue(logs)
                self.assertEqual({log.stat().st_uid for log in logs}, {self.user[0]}, "ran as the ordinary user")

    def test_a_refused_namespace_skips_the_tests(self):
        fake_bin = self.folder / "bin"
        fake_bin.mkdir()
        unshare = fake_bin / "unshare"
        unshare.write_text(f"#!/bin/sh\necho '{REFUSAL}' >&2\nexit 1\n")
        unshare.chmod(0o755)
        result = self.run_test("test_start", fake_bin)
        self.assertEqual(result.returncode, bed.SKIPPED, result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), 1, result.stdout)
        self.assertTrue(lines[0].startswith("skipped: "), lines[0])
        self.assertIn(REFUSAL, lines[0])
        self.assertIn("sysctl kernel.unprivileged_userns_clone=1", lines[0])
        self.assertFalse((self.artifacts / "test_start").exists(), "no test ran")


def tests_for_ordinary_users():
    """test_start and the tests that say they switch ids or rely on root."""
    names = sorted(path.stem for path in HERE.glob("test_*.py") if path.stem != "test_ordinary_user")
    return ["test_start", *(name for name in names
                            if getattr(importlib.import_module(name), "ALSO_AS_ORDINARY_USER", False))]


OPTIONS = None

if __name__ == "__main__":
    OPTIONS, rest = bed.parse_options(sys.argv[1:])
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
