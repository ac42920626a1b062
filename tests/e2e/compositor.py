"""A headless Wayland compositor (sway) beside the bed's X server, and what tests do with it:
find a program's window, move it between workspaces and the scratchpad, type keys.

Sway refuses to run as root. It runs in a user namespace of its own with no ids mapped,
where it is nobody and cannot become root again, while the files it makes stay those of
the bed's user, who can reach its sockets; root and an ordinary user may both make one."""

import json
import os
import subprocess
import unittest
from pathlib import Path


# The bed's own windows are tiled on this workspace; others are empty until a test moves
# a window there.
SHOWN_WORKSPACE = "1"


class Compositor:
    """A running sway on an output of size, its sockets in folder (mode 0700), started by
    spawn (the bed's way to start a process that runs until it closes)."""

    def __init__(self, folder, size, log, spawn):
        self.folder = Path(folder)
        self.folder.mkdir(mode=0o700)
        config = self.folder / "config"
        config.write_text("xwayland disable\n"
                          f"output HEADLESS-1 resolution {size[0]}x{size[1]}\n"
                          "default_border none\n")
        environment = {"PATH": os.environ["PATH"], "XDG_RUNTIME_DIR": str(self.folder),
                       "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
        self.log = Path(log)
        with open(self.log, "wb") as output:
            self.process = spawn(["unshare", "--user", "sway", "--config", str(config)], output=output,
                                 env=environment)

    def wait_until_ready(self, wait_until):
        """Returns once sway answers on its socket; skips the test with sway's last words
        when it ended instead."""
        def answers():
            if self.process.poll() is not None:
                return "ended"
            if not self._sockets():
                return None
            return "ready" if self._swaymsg("-t", "get_outputs").returncode == 0 else None
        if wait_until(answers, 20, "the Wayland compositor to start") == "ended":
            said = " ".join(self.log.read_text(errors="replace").split()[-40:])
            raise unittest.SkipTest(f"the Wayland compositor (sway) did not start: {said}")

    def _sockets(self):
        ipc = list(self.folder.glob("sway-ipc.*.sock"))
        display = [p for p in self.folder.glob("wayland-*") if p.suffix != ".lock"]
        if ipc and display:
            self.ipc, self.display = ipc[0], display[0]
            return True
        return False

    def program_environment(self, runtime):
        """What runs a GTK program whose runtime folder is runtime on this compositor rather
        than on the X server. The compositor's socket is linked into that folder, as on a
        desktop: the web engine's sandbox lets its web processes reach it only there."""
        link = Path(runtime) / self.display.name
        if not link.exists():
            os.link(self.display, link)
        return {"GDK_BACKEND": "wayland", "WAYLAND_DISPLAY": self.display.name}

    def _swaymsg(self, *args):
        return subprocess.run(["swaymsg", "--socket", str(self.ipc), "--raw", *args],
                              capture_output=True, text=True)

    def command(self, text):
        """Runs a sway command, e.g. "[con_id=4] move scratchpad"; fails the test if refused."""
        answer = self._swaymsg(text)
        results = json.loads(answer.stdout) if answer.stdout.strip() else []
        if answer.returncode != 0 or not all(r.get("success") for r in results):
            raise AssertionError(f"sway refused {text!r}: {answer.stdout or answer.stderr}")

    def windows(self, pid):
        """What sway says of each window of process pid, on any workspace or the
        scratchpad: its "id", "fullscreen_mode", ..."""
        found, queue = [], [json.loads(self._swaymsg("-t", "get_tree").stdout)]
        while queue:
            node = queue.pop()
            if node.get("pid") == pid:
                found.append(node)
            queue += node.get("nodes", []) + node.get("floating_nodes", [])
        return found

    def window(self, pid, wait_until):
        """The sway id of the one window of process pid, once it shows."""
        def probe():
            found = self.windows(pid)
            return found[0]["id"] if len(found) == 1 else None
        return wait_until(probe, 30, "the program's window on the Wayland compositor")

    def show_workspace(self, name):
        self.command(f"workspace {name}")

    def to_scratchpad(self, window):
        self.command(f"[con_id={window}] move scratchpad")

    def from_scratchpad(self, window):
        """Shows the window from the scratchpad and tiles it again where it was."""
        self.command(f"[con_id={window}] scratchpad show")
        self.command(f"[con_id={window}] floating disable")

    def type_keys(self, *args):
        """Types on a virtual keyboard into the focused window (wtype's arguments, e.g.
        "-k", "space"). The page gets the keys; GTK 3 matches none of them to the window's
        shortcuts or mnemonics, since it matches those by the keys of the map it had first."""
        # The window takes the new keyboard's map before the first key.
        subprocess.run(["wtype", "-s", "300", *args], env={"PATH": os.environ["PATH"], "XDG_RUNTIME_DIR": str(self.folder),
                                              "WAYLAND_DISPLAY": str(self.display)},
                       check=True, capture_output=True, timeout=10)
