"""`make run` on a machine without a display, as a newcomer meets it: the program starts
on a virtual display, and the command printed to take a screenshot of that display works
as printed, from a terminal that knows nothing of it.

The run happens in a private network namespace (we are root; otherwise CTest counts the
test as skipped), so that the program cannot reach the real game; this test collects
what the run leaves behind and ends it.
"""

import argparse
import itertools
import os
import queue
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from processes import (become_subreaper, descendants_of, executable_name, reap_orphans,  # noqa: E402
                       sanitizer_settings)
from screen import png_size  # noqa: E402

PROGRAM = "corvadel-desktop"
SKIP = 77  # SKIP_RETURN_CODE in CMakeLists.txt
SCREEN = (1920, 1080)  # what tools/run asks xvfb-run for
SHELL_PATH = "/usr/local/bin:/usr/bin:/bin"
OPTIONS = None


def leftovers(run, timeout):
    """Our descendants still there after timeout seconds to end: what the run left behind
    (handed to us as subreaper), once it ended."""
    deadline = time.monotonic() + timeout
    while True:
        reap_orphans({run.pid})  # its status is run.wait()'s
        left = [pid for pid in descendants_of(os.getpid()) if pid != run.pid]
        if not left or time.monotonic() > deadline:
            return left
        time.sleep(0.1)


class RunWithoutDisplay(unittest.TestCase):

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="corvadel-run-"))
        self.addCleanup(shutil.rmtree, self.folder)
        (self.folder / "home").mkdir()
        self.environment = {"PATH": SHELL_PATH, "HOME": str(self.folder / "home"), "LANG": "C.UTF-8",
                            **sanitizer_settings()}

    def start(self):
        """Starts tools/run as `make run` does; its output (the program's too) is in run.log."""
        log = (self.folder / "run.log").open("w")
        self.addCleanup(log.close)
        run = subprocess.Popen(["unshare", "--net", OPTIONS.script, OPTIONS.program],
                               env=self.environment, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=log, text=True)
        self.addCleanup(self.end, run)
        return run

    @staticmethod
    def end(run):
        """Ends what is left of a run after a failure: the program first, so that xvfb-run
        takes its display down as usual, then anything still there."""
        for pid in leftovers(run, 0):
            if executable_name(pid) == PROGRAM:
                os.kill(pid, signal.SIGKILL)
        try:
            run.wait(timeout=10)
        except subprocess.TimeoutExpired:
            run.kill()
            run.wait()
        for pid in leftovers(run, 0):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        leftovers(run, 10)

    def wait_for_line(self, run, text, timeout=30):
        """The first line of the run's output holding text."""
        lines = queue.Queue()
        threading.Thread(target=lambda: [lines.put(line) for line in run.stdout], daemon=True).start()
        deadline = time.monotonic() + timeout
        seen = []
        try:
            while text not in (seen[-1] if seen else ""):
                seen.append(lines.get(timeout=max(0, deadline - time.monotonic())))
        except queue.Empty:
            self.fail(f"no line with {text!r} within {timeout} s; printed: {''.join(seen)!r}")
        return seen[-1]

    def test_printed_screenshot_command_works(self):
        run = self.start()
        line = self.wait_for_line(run, "import -window root screenshot.png")
        command = line.strip()
        # Another terminal of the same user: no DISPLAY, no XAUTHORITY.
        screenshot = subprocess.run(["sh", "-c", command], cwd=self.folder, env=self.environment,
                                    capture_output=True, text=True, timeout=60)
        self.assertEqual(screenshot.returncode, 0, f"{command}: {screenshot.stderr}")
        self.assertEqual(png_size(self.folder / "screenshot.png"), SCREEN)

        # Quit as its user would; xvfb-run then takes the display down and hands on the status.
        assignments = itertools.takewhile(lambda word: "=" in word, shlex.split(command))
        display = {**self.environment, **dict(word.split("=", 1) for word in assignments)}
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Corvadel$",
                        "windowfocus", "--sync"], env=display, check=True, capture_output=True, timeout=30)
        # Typed at the focus as a keyboard does: keys sent to the window itself would
        # fail for the release, since the window closes as soon as Ctrl+Q is down.
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+q"],
                       env=display, check=True, capture_output=True, timeout=30)
        self.assertEqual(run.wait(timeout=30), 0)
        self.assertEqual(leftovers(run, 10), [], "every process of the run ended")
        self.assertFalse(Path(display["XAUTHORITY"]).exists(), "xvfb-run removed its authority file")
        self.assertFalse(Path(f"/tmp/.X{display['DISPLAY'][1:]}-lock").exists(),
                         "the X server ended cleanly, freeing its display number")


def main():
    global OPTIONS
    if os.geteuid() != 0:
        print("skipped: the run's private network namespace needs root")
        sys.exit(SKIP)
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--script", required=True, help="tools/run")
    parser.add_argument("--program", required=True, help="the program it runs")
    OPTIONS, rest = parser.parse_known_args()
    become_subreaper()  # the run's processes come back to us when their parents end
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
