"""What the tests of the installed Debian package share: apt and dpkg on this machine,
and the desktop entry that starts the program as the application menu does."""

import configparser
import os
import shlex
import subprocess
from pathlib import Path

import bed

PACKAGE = "corvadel-desktop"
APPLICATIONS = Path("/usr/share/applications")
ENTRY = APPLICATIONS / "com.corvadel.desktop.desktop"
INSTALLED_PROGRAM = f"/usr/games/{PACKAGE}"
# A user's PATH on Debian (/etc/login.defs), which a desktop session starts programs with.
SESSION_PATH = "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games"
APT = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=120"]


def apt(*arguments, check=True):
    """Runs apt-get with the arguments; returns what it printed (both streams). With
    check, an exit status other than 0 fails the test."""
    command = [*APT, *arguments]
    done = subprocess.run(command, capture_output=True, text=True,
                          env={**os.environ, "DEBIAN_FRONTEND": "noninteractive"})
    output = done.stdout + done.stderr
    if check and done.returncode != 0:
        raise AssertionError(f"{shlex.join(command)} failed:\n{output}")
    return output


def package_status():
    """dpkg's word for the package's state: "installed", "not-installed", "config-files"..."""
    query = subprocess.run(["dpkg-query", "-W", "-f", "${db:Status-Status}", PACKAGE],
                           capture_output=True, text=True)
    return query.stdout if query.returncode == 0 else "not-installed"


def installed_version():
    return subprocess.run(["dpkg-query", "-W", "-f", "${Version}", PACKAGE],
                          capture_output=True, text=True, check=True).stdout


def desktop_entry(path=ENTRY):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str  # keys are case-sensitive
    entry.read(path, encoding="utf-8")
    return entry["Desktop Entry"]


def command_line(exec_value):
    """The argument list of an Exec value, with its field codes (%f, %U, ...) dropped."""
    return [word for word in shlex.split(exec_value) if not (len(word) == 2 and word[0] == "%")]


def start_from_entry(bed, home=None):
    """Starts the program as the application menu does, from the entry's Exec line."""
    return bed.launch(command_line(desktop_entry()["Exec"]), home=home,
                      env={"PATH": f"{bed.fake_bin}:{SESSION_PATH}"})


class InstallingTestCase(bed.BedTestCase):
    """Tests that install the package on this machine: they start only where it is not
    installed, and take it off again however they end."""

    @classmethod
    def setUpClass(cls):
        if package_status() != "not-installed":
            raise AssertionError(f"{PACKAGE} is installed already; remove it to run this test")
        super().setUpClass()
        cls.addClassCleanup(remove_leftover)


def remove_leftover():
    """Takes the package off the machine again when a test stopped before doing so."""
    if package_status() != "not-installed":
        apt("purge", PACKAGE)
