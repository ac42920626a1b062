"""End-to-end test bed: the built program in a real X server, talking real HTTPS to
local stand-ins for the game and the outside sites.

Everything runs inside private network and mount namespaces (root in them): a private
/etc/hosts sends the game's and the outside sites' names to loopback, a throwaway CA
made at start signs their certificate and is added to the system bundle the TLS
backend reads, and one small HTTPS server per address answers them, recording every
request (web.py). Scenario pages in pages/ act by themselves and POST what they see
to /__report. A fake xdg-open first on PATH logs what the program hands to the
browser. Tests drive the window with xdotool and look at it in screenshots (screen.py).

Each test_*.py is one CTest test (`ctest -L e2e`, or `-R e2e.offline` for one); its
screenshots and the program's output stay in build/tests/e2e/artifacts/ to look at.
"""

import argparse
import atexit
import functools
import json
import os
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path
from urllib.parse import urlsplit

from compositor import Compositor
from processes import (DIE_WITH_BED, alive, become_subreaper, descendants_of, executable_name,
                       reap_orphans, run, sanitizer_settings)
from screen import grab_screen, send_close_request
from web import GAME_BACKGROUND, Listener, Web, make_certificates  # noqa: F401  (tests read bed.GAME_BACKGROUND)

INSIDE_MARK = "CORVADEL_E2E_INSIDE"
SCREEN = (1920, 1080)
# The game host has an address of its own so that it can go offline alone.
GAME_ADDRESS = "127.0.0.2"
OTHERS_ADDRESS = "127.0.0.1"
# glib resolves names from /etc/hosts only when a non-loopback IPv4 address exists.
ADDRCONFIG_ADDRESS = "10.200.0.1/32"
# The TLS backend trusts only this bundle (SSL_CERT_FILE is ignored).
SYSTEM_CA_BUNDLE = "/etc/ssl/certs/ca-certificates.crt"
X_SOCKETS = "/tmp/.X11-unix"
# The image decoder helper's file name, beside the program and in the package
# (kHelperName in shell/gtk/image_decoder/helper/decoder_protocol.h).
IMAGE_DECODER = "shell-image-decoder"


# The exit status CTest counts as "skipped" (SKIP_RETURN_CODE in CMakeLists.txt).
SKIPPED = 77
# A report in a program's output from a sanitizer build fails the test (see Bed.close).
SANITIZER_REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", ": runtime error: ")


def enter_namespaces():
    """Re-executes this script inside new network and mount namespaces, once. An ordinary
    user gets them inside a user namespace of their own, where they are root; where the
    system refuses that, the test is skipped with a line saying how to allow it."""
    if os.environ.get(INSIDE_MARK) == "1":
        return
    unshare = ["unshare", "-n", "-m", "--propagation", "private"]
    if os.geteuid() != 0:
        unshare.insert(1, "--map-root-user")
        probe = subprocess.run([*unshare, "ip", "link", "set", "lo", "up"], capture_output=True, text=True)
        if probe.returncode != 0:
            refusal = " ".join(probe.stderr.split())
            print(f"skipped: the end-to-end tests need a user namespace, which this system refuses to an "
                  f"ordinary user ({refusal}); run them as root, or allow it with `sysctl "
                  f"kernel.unprivileged_userns_clone=1` (Debian) or `sysctl "
                  f"kernel.apparmor_restrict_unprivileged_userns=0` (Ubuntu)", flush=True)
            sys.exit(SKIPPED)
    os.environ[INSIDE_MARK] = "1"
    os.execvp("unshare", [*unshare, sys.executable, *sys.argv])


def wait_until(probe, timeout, what, interval=0.1):
    """Returns the first truthy value of probe(), or fails the test after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


PROGRAM_MENU_TITLES = 6  # the program's own menu bar: Corvadel, File, Edit, View, Window, Help
# The start page's style, which every notice the window shows follows.
NOTICE_BACKGROUND, NOTICE_TEXT, NOTICE_BUTTON, NOTICE_BUTTON_TEXT = (
    "#1a1a2e", "#eeeeee", "#4a90d9", "#ffffff")


def fills(colour, box, inset=10):
    """A test of a screenshot: box shows colour near each of its corners."""
    left, top, right, bottom = box
    points = [(x, y) for x in (left + inset, right - inset) for y in (top + inset, bottom - inset)]
    return lambda shot: all(shot.pixel(x, y) == colour for x, y in points)


def notice_button(test, shot, box):
    """Checks that box shows a notice in the start page's style, text and a centred
    button with a white label; returns the button's box."""
    text_pixels, _ = shot.find(NOTICE_TEXT, box)
    test.assertGreater(text_pixels, 100, "heading and paragraph in #eee")
    button_pixels, button = shot.find(NOTICE_BUTTON, box)
    test.assertGreater(button_pixels, 500, "a #4a90d9 button")
    label_pixels, _ = shot.find(NOTICE_BUTTON_TEXT, button)
    test.assertGreater(label_pixels, 10, "a white label on the button")
    centre_x = (button[0] + button[2]) // 2
    test.assertLessEqual(abs(centre_x - (box[0] + box[2]) // 2), 2, "button centred")
    return button


def view_box(geometry, width, height):
    """Screen box (left, top, right, bottom) of a web view of width x height in a window
    at geometry: the view fills the bottom of the window, below the menu bar if any."""
    x, y, window_width, window_height = geometry
    top = y + window_height - height
    return x, top, x + width, top + height


def lay_out_home(home):
    """Makes the XDG folders a run of the program uses in home, where missing."""
    for name in ("data", "cache", "config", "state", "runtime", "Downloads"):
        (home / name).mkdir(parents=True, exist_ok=True)
    (home / "runtime").chmod(0o700)
    # As on a desktop, where a download would land unless the program stops it.
    user_dirs = home / "config" / "user-dirs.dirs"
    if not user_dirs.exists():
        user_dirs.write_text('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')


@functools.cache
def certificates(hosts):
    """The CA and server certificate for hosts that the beds of this process share,
    made by the first of them."""
    folder = Path(tempfile.mkdtemp(prefix="corvadel-e2e-certificates-"))
    atexit.register(shutil.rmtree, folder, ignore_errors=True)
    return make_certificates(folder, list(hosts))


class Run:
    """One start of a program, with its own home and XDG folders unless given some."""

    def __init__(self, bed, command, home, env, umask):
        self.bed, self.home = bed, home
        lay_out_home(home)
        environment = {
            "PATH": f"{bed.fake_bin}:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin",
            "HOME": str(home), "XDG_DATA_HOME": str(home / "data"),
            "XDG_CACHE_HOME": str(home / "cache"), "XDG_CONFIG_HOME": str(home / "config"),
            "XDG_STATE_HOME": str(home / "state"),
            "XDG_RUNTIME_DIR": str(home / "runtime"), "DISPLAY": bed.display,
            "LANG": "C.UTF-8", **sanitizer_settings(), **env}
        bed.run_count += 1
        self.log = bed.artifacts / f"program-{bed.run_count}.log"
        with open(self.log, "wb") as log:
            self.started = time.time()
            self.process = subprocess.Popen([*DIE_WITH_BED, *map(str, command)], env=environment,
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                            umask=-1 if umask is None else umask)
        self.pid = self.process.pid
        bed.own_children.add(self.pid)

    def window(self, timeout=30):
        """The program's visible top-level window."""
        def probe():
            found = self.bed.windows(pid=self.pid)
            return found[0] if len(found) == 1 else None
        return wait_until(probe, timeout, "the program's window", interval=0.2)

    def wait(self, timeout=30):
        """The exit status, or a test failure if the program has not ended in time."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program did not end within {timeout} s") from None
        finally:
            self.bed.reap()

    def running(self):
        return self.process.poll() is None

    def tree(self):
        return [self.pid, *descendants_of(self.pid)]

    def web_processes(self):
        return [p for p in descendants_of(self.pid) if executable_name(p) == "WebKitWebProcess"]

    def kill(self):
        """Kills the program and its helper processes and waits until all are gone."""
        tree = self.tree()
        for pid in reversed(tree):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.process.wait()

        def gone():
            self.bed.reap()
            return not any(os.path.exists(f"/proc/{pid}") for pid in tree)
        wait_until(gone, 30, "the killed processes to be gone")

    def stderr_text(self):
        return self.log.read_text(errors="replace")


class Bed:
    """The namespaces' contents: hosts, CA, servers, X server and fake opener."""

    def __init__(self, program, settings, artifacts):
        self.program = Path(program)
        self.settings = json.loads(Path(settings).read_text())
        self.artifacts = Path(artifacts)
        self.artifacts.mkdir(parents=True, exist_ok=True)
        self.game_url = self.settings["game_url"]
        self.game_host = urlsplit(self.game_url).hostname
        self.other_hosts = [self.settings["site_domain"], self.settings["hosting_domain"],
                            "cdn." + self.settings["hosting_domain"],
                            "checkout." + self.settings["payment_domain"], "www.example.org"]
        self.own_children, self.services, self.runs, self.mounts = set(), [], [], []
        self.run_count = self.shot_count = 0
        self.compositor = None
        self.folder = Path(tempfile.mkdtemp(prefix="corvadel-e2e-"))
        self.web = Web()
        self.web.serve_page(self.game_url, "game.html")
        try:
            self._set_up()
        except BaseException:
            self.close()
            raise

    def scaled(self, bound):
        """A bound on the program's time or memory, stretched where the build under test
        is slowed and inflated by sanitizers (BOUND_SCALE in CMakeLists.txt)."""
        return bound * self.settings["bound_scale"]

    def _set_up(self):
        run("ip", "link", "set", "lo", "up")
        run("ip", "addr", "replace", ADDRCONFIG_ADDRESS, "dev", "lo")
        hosts = self.folder / "hosts"
        hosts.write_text(f"127.0.0.1 localhost\n{GAME_ADDRESS} {self.game_host}\n"
                         + "".join(f"{OTHERS_ADDRESS} {h}\n" for h in self.other_hosts))
        self.bind_over(hosts, "/etc/hosts")
        ca, cert, key = certificates((self.game_host, *self.other_hosts))
        bundle = self.folder / "ca-certificates.crt"
        bundle.write_bytes(Path(SYSTEM_CA_BUNDLE).read_bytes() + ca.read_bytes())
        self.bind_over(bundle, SYSTEM_CA_BUNDLE)
        self.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.tls.load_cert_chain(cert, key)
        self.others = Listener(OTHERS_ADDRESS, self.web, self.tls)
        self.game = None
        self.set_game_online(True)
        self.fake_bin = self.folder / "bin"
        self.fake_bin.mkdir()
        self.opened_log = self.folder / "xdg-open.jsonl"
        opener = self.fake_bin / "xdg-open"
        opener.write_text("#!/usr/bin/python3\nimport json, sys\n"
                          f"with open({str(self.opened_log)!r}, 'a') as log:\n"
                          "    log.write(json.dumps(sys.argv[1:]) + '\\n')\n")
        opener.chmod(0o755)
        self._start_x()

    def bind_over(self, replacement, target):
        """Shows replacement at target, inside the bed only, until the bed closes."""
        run("mount", "--bind", str(replacement), target)
        self.mounts.append(target)

    def hide(self, path):
        """Shows an empty folder (mode 0755) at the folder path, or an empty file at the
        file path, inside the bed only, until the bed closes."""
        if Path(path).is_dir():
            run("mount", "-t", "tmpfs", "-o", "mode=0755", "tmpfs", str(path))
            self.mounts.append(str(path))
        else:
            handle, empty = tempfile.mkstemp(dir=self.folder)
            os.close(handle)
            os.chmod(empty, 0o644)
            self.bind_over(empty, str(path))

    def make_read_only(self, folder):
        """Makes folder read-only, even to root, until the bed closes."""
        self.bind_over(folder, str(folder))
        run("mount", "-o", "remount,bind,ro", str(folder))

    def mount_small_home(self, home, size):
        """Mounts a file system of size at home, and the runtime folder apart from it as
        desktops do, until the bed closes; fill() fills it."""
        run("mount", "-t", "tmpfs", "-o", f"size={size},mode=0700", "tmpfs", str(home))
        self.mounts.append(str(home))
        lay_out_home(home)
        run("mount", "-t", "tmpfs", "-o", "size=1m,mode=0700", "tmpfs", str(home / "runtime"))
        self.mounts.append(str(home / "runtime"))

    @staticmethod
    def fill(folder, leave=0):
        """Writes the file "filler" into folder until its file system has no more than
        leave bytes free."""
        with open(Path(folder) / "filler", "wb", buffering=0) as filler:
            try:
                while os.statvfs(folder).f_bavail * os.statvfs(folder).f_frsize > leave:
                    filler.write(b"\0" * 4096)
            except OSError:
                pass  # full

    def _spawn(self, command, output=subprocess.DEVNULL, **kwargs):
        """Starts a process that runs until the bed closes, its output going to output."""
        service = subprocess.Popen([*DIE_WITH_BED, *command], stdin=subprocess.DEVNULL,
                                   stdout=output, stderr=output, **kwargs)
        self.services.append(service)
        self.own_children.add(service.pid)
        return service

    def _start_service(self, command, **kwargs):
        """Starts a server that writes where to reach it to the fd given as {fd}; returns that."""
        read_end, write_end = os.pipe()
        self._spawn([p.format(fd=write_end) for p in command], pass_fds=[write_end], **kwargs)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            answer = pipe.readline().strip()
        if not answer:
            raise RuntimeError(f"{command[0]} did not start")
        return answer

    def _start_x(self):
        # A sandboxed web process, in a network namespace of its own, reaches the X server
        # only through its socket file; other beds must not take over that path.
        os.makedirs(X_SOCKETS, mode=0o1777, exist_ok=True)
        run("mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", X_SOCKETS)
        self.mounts.append(X_SOCKETS)
        screen = f"{SCREEN[0]}x{SCREEN[1]}x24"
        number = self._start_service(["Xvfb", "-displayfd", "{fd}", "-screen", "0", screen,
                                      "-nolisten", "tcp", "-noreset"])
        self.display = f":{number}"

    def session_bus(self):
        """A private D-Bus session bus (these machines have none); returns its address. The
        services it starts keep their settings in a home of their own, not this user's."""
        home = self.new_home()
        lay_out_home(home)
        return self._start_service(["dbus-daemon", "--session", "--nofork", "--print-address={fd}"],
                                   env={**os.environ, "HOME": str(home), "XDG_CONFIG_HOME": str(home / "config"),
                                        "XDG_CACHE_HOME": str(home / "cache"),
                                        "XDG_RUNTIME_DIR": str(home / "runtime")})

    def window_manager(self):
        """Starts a small window manager on the display, for what only one does: full
        screen, minimising, maximising, raising. Returns once it manages windows; the
        tests of one bed share it."""
        home = self.folder / "window-manager"
        if home.exists():
            return
        home.mkdir()
        self._spawn(["openbox", "--sm-disable"],
                    env={**os.environ, "DISPLAY": self.display, "HOME": str(home)})
        wait_until(lambda: self.x_property("_NET_SUPPORTING_WM_CHECK"), 20,
                   "the window manager to start")

    def wayland_compositor(self):
        """Starts a headless Wayland compositor beside the X server (see compositor.py) and
        returns it once it answers; the tests of one bed share it."""
        if self.compositor is None:
            compositor = Compositor(self.folder / "compositor", SCREEN, self.artifacts / "compositor.log",
                                    self._spawn)
            compositor.wait_until_ready(wait_until)
            self.compositor = compositor
        return self.compositor

    def sound_server(self):
        """Starts a sound server whose one output plays to nothing, once per bed; returns the
        environment that makes a program play to it."""
        folder = self.folder / "sound"
        environment = {"PATH": os.environ["PATH"], "HOME": str(folder), "XDG_RUNTIME_DIR": str(folder),
                       "PULSE_SERVER": f"unix:{folder / 'native'}"}
        if not folder.exists():
            folder.mkdir(mode=0o700)
            self._spawn(["pulseaudio", "--daemonize=no", "--no-cpu-limit", "-n", "--exit-idle-time=-1",
                         "--use-pid-file=no", "-L", "module-null-sink",
                         "-L", f"module-native-protocol-unix auth-anonymous=1 socket={folder / 'native'}"],
                        env=environment)
            wait_until(lambda: subprocess.run(["pactl", "info"], env=environment, capture_output=True).returncode == 0,
                       20, "the sound server to start")
        return {"PULSE_SERVER": environment["PULSE_SERVER"]}

    def set_game_online(self, online):
        """Online, the game host answers; offline, its connections are refused."""
        if online and self.game is None:
            self.game = Listener(GAME_ADDRESS, self.web, self.tls)
        elif not online and self.game is not None:
            self.game.close()
            self.game = None

    def set_default_route(self, present):
        """The bed's namespace starts without a default route, which the system's network
        monitor reports as having no network; with one it reports the network up."""
        if present:
            run("ip", "route", "replace", "default", "dev", "lo")
        else:
            run("ip", "route", "flush", "exact", "0.0.0.0/0")

    def start(self, *args, home=None, env=None, umask=None):
        """Starts the program; a fresh home unless home (from an earlier run) is given,
        and the bed's umask unless one is given."""
        return self.launch([self.program, *args], home, env, umask)

    def new_home(self):
        return Path(tempfile.mkdtemp(prefix="home-", dir=self.folder))

    def launch(self, command, home=None, env=None, umask=None):
        """Starts any command as start() starts the program."""
        program = Run(self, command, home or self.new_home(), env or {}, umask)
        self.runs.append(program)
        return program

    def opened(self):
        """Every argument list the program handed to xdg-open, in order."""
        if not self.opened_log.exists():
            return []
        return [json.loads(line) for line in self.opened_log.read_text().splitlines()]

    # X helpers

    def x(self, *args, check=True):
        return self._x_run(*args, check=check).stdout

    def _x_run(self, *args, check=False):
        return subprocess.run(args, env={**os.environ, "DISPLAY": self.display}, check=check,
                              capture_output=True, text=True)

    def windows(self, name="^Corvadel$", pid=None):
        """Visible top-level windows whose title matches name (a regular expression)."""
        command = ["xdotool", "search", "--onlyvisible", "--name", name]
        if pid is not None:
            command[2:2] = ["--all", "--pid", str(pid)]  # both conditions, not either
        for _ in range(10):
            search = self._x_run(*command)
            # A window that goes away during the search ends it with an X error: search again.
            if "X Error" not in search.stderr:
                return [int(w) for w in search.stdout.split()]
        raise AssertionError(f"xdotool search kept failing: {search.stderr}")

    def geometry(self, window):
        """(x, y, width, height) of the window on the screen."""
        values = {}
        for line in self.x("xwininfo", "-id", str(window)).splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return tuple(int(values[k]) for k in
                     ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def x_property(self, name, window=None):
        """The values of an X property of window (default: the root window) as a list of
        text, empty when it is not set; window ids as ints."""
        where = ["-id", str(window)] if window else ["-root"]
        text = self.x("xprop", *where, "-notype", name, check=False).strip()
        _, separator, values = text.partition(" = " if " = " in text else " # ")
        if not separator:
            return []
        values = [v.strip() for v in values.split(",") if v.strip()]
        return [int(v, 16) if v.startswith("0x") else v for v in values]

    def window_state(self, window):
        """What the window manager says of the window: e.g. {"FULLSCREEN", "HIDDEN"}."""
        return {atom.removeprefix("_NET_WM_STATE_")
                for atom in self.x_property("_NET_WM_STATE", window)}

    def settled_geometry(self, window, timeout=10):
        """The geometry once it has stopped changing for half a second."""
        settled = self.geometry(window)
        since = time.monotonic()
        deadline = since + timeout
        while (now := time.monotonic()) - since < 0.5 and now < deadline:
            time.sleep(min(0.1, since + 0.5 - now))
            current = self.geometry(window)
            if current != settled:
                settled, since = current, time.monotonic()
        return settled

    def key(self, window, keys):
        """Focuses window and types keys (xdotool names, e.g. 'ctrl+q') as a user would."""
        self.x("xdotool", "windowfocus", "--sync", str(window))
        self.x("xdotool", "key", "--clearmodifiers", keys)

    def pointer_to(self, x, y):
        """The xdotool words that bring the pointer to (x, y), for a command to go on
        with: a move that waits until the pointer is there, or none if it is. (Under a
        window manager, xdotool waits 15 s for a move to where the pointer already is.)"""
        here = dict(line.split("=", 1) for line in self.x("xdotool", "getmouselocation", "--shell").split())
        if (int(here["X"]), int(here["Y"])) == (x, y):
            return []
        return ["mousemove", "--sync", str(x), str(y)]

    def point(self, x, y):
        """Brings the pointer to (x, y), so that a click there later is the click alone."""
        move = self.pointer_to(x, y)
        if move:
            self.x("xdotool", *move)

    def click(self, x, y):
        self.x("xdotool", *self.pointer_to(x, y), "click", "1")

    def choose_from_menu(self, window, bar_height, menu, item):
        """Clicks the menu-th title of the window's menu bar (bar_height tall), then the
        item-th item of the menu it opens, both counted from 0, as a user would with the
        mouse. Titles are found as words on the screen and items as lines of text."""
        box, lines = self.open_menu(window, bar_height, menu, item)
        self.click((box[0] + box[2]) // 2, sum(lines[item]) // 2)

    def open_menu(self, window, bar_height, menu, item=0):
        """Opens the menu-th menu of the window's menu bar by a click on its title and
        waits until it shows its item-th line; returns the menu's box on the screen and
        its lines as runs (top, bottom)."""
        titles = self.menu_titles(window, bar_height)
        self.click(sum(titles[menu]) // 2, self.geometry(window)[1] + bar_height // 2)
        box = self.popup_box(window)

        def painted_lines():
            lines = self.screenshot().ink_runs(box, "y", gap=4)
            return lines if len(lines) > item else None
        lines = wait_until(painted_lines, 10, f"the menu to show item {item}")
        self.screenshot("menu")
        return box, lines

    def menu_titles(self, window, bar_height):
        """The menu bar's titles as (left, right) runs of ink, found as words on the screen."""
        x, y, width, _ = self.geometry(window)
        return self.screenshot().ink_runs((x, y, x + width, y + bar_height), "x", gap=6)

    def popups(self, window):
        """The program's windows other than window on the screen: its open menus and
        dialogs (GTK keeps a tiny one of its own off the screen)."""
        pid = int(self.x("xdotool", "getwindowpid", str(window)))
        shown = []
        for other in self.windows(".*", pid):
            try:
                if other != window and self.geometry(other)[0] >= 0:
                    shown.append(other)
            except subprocess.CalledProcessError:
                pass  # closed meanwhile
        return shown

    def popup_box(self, window, timeout=10):
        """The screen box (left, top, right, bottom) of the menu open over window, once open."""
        popup = wait_until(lambda: self.popups(window), timeout, "the menu to open")[0]
        left, top, width, height = self.geometry(popup)
        return left, top, left + width, top + height

    def right_click(self, x, y):
        self.x("xdotool", *self.pointer_to(x, y), "click", "3")

    def resize(self, window, width, height):
        self.x("xdotool", "windowsize", str(window), str(width), str(height))

    def move(self, window, x, y):
        self.x("xdotool", "windowmove", "--sync", str(window), str(x), str(y))

    def request_close(self, window):
        send_close_request(self.display, window)

    def screenshot(self, name=None):
        """The screen now; with a name, also saved as <artifacts>/<n>-<name>.png."""
        shot = grab_screen(self.display)
        if name:
            self.shot_count += 1
            shot.save(self.artifacts / f"{self.shot_count:02d}-{name}.png")
        return shot

    def wait_for_screen(self, name, shows, timeout=30):
        """Takes screenshots until shows(shot) holds and saves that one; the screen is
        painted a little after a page reports its load."""
        last = []

        def probe():
            last[:] = [self.screenshot()]
            return shows(last[0])
        try:
            wait_until(probe, timeout, f"the screen to show {name}", interval=0.1)
        finally:
            if last:
                self.shot_count += 1
                last[0].save(self.artifacts / f"{self.shot_count:02d}-{name}.png")
        return last[0]

    def copied_lines(self, window):
        """The window's page text as a user copies it (select all, copy): its non-empty
        lines, stripped."""
        self.key(window, "ctrl+a")
        self.key(window, "ctrl+c")
        copied = wait_until(self.clipboard, 10, "the copied page text")
        return [line.strip() for line in copied.splitlines() if line.strip()]

    def clipboard(self):
        """The clipboard's text, or "" while nobody holds it."""
        return self.x("xclip", "-o", "-selection", "clipboard", check=False)

    # processes

    def reap(self):
        reap_orphans(self.own_children)

    def close(self):
        for program in getattr(self, "runs", []):
            if program.running():
                program.kill()
        for listener in (getattr(self, "game", None), getattr(self, "others", None)):
            if listener is not None:
                listener.close()
        for service in self.services:
            service.kill()
            service.wait()
        leftovers = descendants_of(os.getpid())  # handed to us as subreaper
        for pid in leftovers:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 1
        while any(alive(pid) for pid in leftovers) and time.monotonic() < deadline:
            time.sleep(0.01)
        self.reap()
        with open(self.artifacts / "requests.jsonl", "w") as log:
            for request in self.web.requests:
                log.write(json.dumps(request) + "\n")
        for target in reversed(self.mounts):  # the next bed in this process starts clean
            run("umount", target)
        shutil.rmtree(self.folder, ignore_errors=True)
        reported = [str(p.log) for p in getattr(self, "runs", [])
                    if any(report in p.stderr_text() for report in SANITIZER_REPORTS)]
        if reported:
            raise AssertionError(f"the sanitizers reported faults, see {', '.join(reported)}")


class BedTestCase(unittest.TestCase):
    """A group of tests sharing one bed; programs still running are killed at its end."""

    bed = None

    @classmethod
    def setUpClass(cls):
        cls.bed = Bed(OPTIONS.program, OPTIONS.settings, Path(OPTIONS.artifacts) / cls.__name__)
        cls.addClassCleanup(cls.bed.close)  # also when a subclass's setUpClass fails


OPTIONS = None


def bench_arguments(script_doc):
    """The command line of a benchmark script: --build, to which the script adds its own."""
    parser = argparse.ArgumentParser(description=script_doc.splitlines()[0])
    parser.add_argument("--build", type=Path, default=Path("build"), help="the build folder")
    return parser


def bench_bed(build, name):
    """For a benchmark script, its options read: enters the bed's namespaces and makes a
    bed around the program built in build, keeping this run's screenshots and logs in
    the build's tests/bench/NAME-artifacts."""
    enter_namespaces()
    become_subreaper()
    artifacts = build / "tests" / "bench" / f"{name}-artifacts"
    shutil.rmtree(artifacts, ignore_errors=True)
    return Bed(build / "src" / "corvadel-desktop", build / "tests" / "e2e" / "settings.json", artifacts)


def parse_options(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the program to test")
    parser.add_argument("--settings", required=True, help="settings.json made by CMake")
    parser.add_argument("--artifacts", required=True, help="folder for screenshots and logs")
    parser.add_argument("--package", help="the Debian package to test, for the tests of one")
    parser.add_argument("--next-package", help="the same package in a higher version, for the test of updates")
    parser.add_argument("--update-url", help="the address the packages take their updates from")
    parser.add_argument("--signing-key", help="the secret key file that signs the packages' repository")
    return parser.parse_known_args(argv)


def main():
    """Runs the calling script's test cases inside the bed's namespaces."""
    global OPTIONS
    enter_namespaces()
    become_subreaper()
    OPTIONS, rest = parse_options(sys.argv[1:])
    unittest.main(module="__main__", argv=[sys.argv[0], *rest], verbosity=2)
