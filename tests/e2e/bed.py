"""End-to-end test bed: the built program in a real X server, talking real HTTPS to
local stand-ins for the game and the outside sites.

Everything runs inside private network and mount namespaces (we are root): a private
/etc/hosts sends the game's and the outside sites' names to loopback, a throwaway CA
made at start signs their certificate and is added to the system bundle the TLS
backend reads, and one small HTTPS server per address answers them, recording every
request. Scenario pages in pages/ act by themselves and POST what they see to
/__report. A fake xdg-open first on PATH logs what the program hands to the browser.
"""

import argparse
import ctypes
import json
import os
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from urllib.parse import urlsplit

PAGES = Path(__file__).resolve().parent / "pages"
INSIDE_MARK = "CORVADEL_E2E_INSIDE"
SCREEN = (1920, 1080)
# The game host has an address of its own so that it can go offline alone.
GAME_ADDRESS = "127.0.0.2"
OTHERS_ADDRESS = "127.0.0.1"
# glib resolves names from /etc/hosts only when a non-loopback IPv4 address exists.
ADDRCONFIG_ADDRESS = "10.200.0.1/32"
# Children die with the bed, even when a timeout kills it: nothing outlives a test.
DIE_WITH_BED = ["setpriv", "--pdeathsig", "KILL", "--"]


def enter_namespaces():
    """Re-executes this script inside new network and mount namespaces, once."""
    if os.environ.get(INSIDE_MARK) == "1":
        return
    os.environ[INSIDE_MARK] = "1"
    os.execvp("unshare", ["unshare", "-n", "-m", "--propagation", "private",
                          sys.executable, *sys.argv])


def become_subreaper():
    """WebKit's helper processes outlive a killed program; they must come back to us."""
    pr_set_child_subreaper = 36
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(pr_set_child_subreaper, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def run(*command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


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


# --- processes -------------------------------------------------------------------

def children_of(pid):
    """Pids whose parent is pid, read from /proc."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                stat = Path(f"/proc/{entry}/stat").read_text()
            except OSError:
                continue
            if int(stat.rsplit(")", 1)[1].split()[1]) == pid:
                found.append(int(entry))
    return found


def descendants_of(pid):
    found, queue = [], [pid]
    while queue:
        for child in children_of(queue.pop()):
            found.append(child)
            queue.append(child)
    return found


def executable_name(pid):
    try:
        return os.path.basename(os.readlink(f"/proc/{pid}/exe"))
    except OSError:
        return ""


def pss_kib(pid):
    try:
        for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
            if line.startswith("Pss:"):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


def reap_orphans(own):
    """Collects zombies handed to us as subreaper, leaving the children in own alone."""
    for pid in children_of(os.getpid()):
        if pid in own:
            continue
        try:
            state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
            if state == "Z":
                os.waitpid(pid, os.WNOHANG)
        except (OSError, ChildProcessError):
            pass


# --- network ---------------------------------------------------------------------

def make_certificates(folder, hosts):
    """A throwaway CA and one server certificate for all hosts, signed by it."""
    ca_key, ca_cert = folder / "ca.key", folder / "ca.pem"
    key, request, cert = folder / "server.key", folder / "server.csr", folder / "server.pem"
    extensions = folder / "server.ext"
    extensions.write_text(
        "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
        "extendedKeyUsage=serverAuth\nsubjectAltName=" + ",".join(f"DNS:{h}" for h in hosts) + "\n")
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run("openssl", "req", "-x509", *ec, "-keyout", ca_key, "-out", ca_cert, "-days", "2",
        "-subj", "/CN=Corvadel end-to-end test CA")
    run("openssl", "req", *ec, "-keyout", key, "-out", request, "-subj", f"/CN={hosts[0]}")
    run("openssl", "x509", "-req", "-in", request, "-CA", ca_cert, "-CAkey", ca_key,
        "-CAcreateserial", "-out", cert, "-days", "2", "-extfile", extensions)
    return ca_cert, cert, key


class Web:
    """What the local servers serve, and everything they were asked."""

    def __init__(self):
        self.routes = {}        # (host, path) -> (content type, body)
        self.requests = []      # every request, in arrival order
        self.reports = []       # bodies POSTed to /__report by scenario pages
        self.changed = threading.Condition()

    def serve(self, url, body, content_type="text/html; charset=utf-8"):
        parts = urlsplit(url)
        self.routes[(parts.hostname, parts.path or "/")] = (
            content_type, body.encode() if isinstance(body, str) else body)

    def serve_page(self, url, name):
        self.serve(url, (PAGES / name).read_bytes())

    def record(self, request, report):
        with self.changed:
            self.requests.append(request)
            if report is not None:
                self.reports.append(report)
            self.changed.notify_all()

    def mark(self):
        """A point in the logs; waits can ask only for what came after it."""
        with self.changed:
            return len(self.requests), len(self.reports)

    def _wait(self, log, since, match, timeout, what):
        deadline = time.monotonic() + timeout
        with self.changed:
            while True:
                for entry in log[since:]:
                    if match(entry):
                        return entry
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"timed out after {timeout} s waiting for {what}")
                self.changed.wait(left)

    def wait_request(self, url, mark=(0, 0), timeout=30):
        parts = urlsplit(url)
        return self._wait(self.requests, mark[0],
                          lambda r: (r["host"], r["path"]) == (parts.hostname, parts.path or "/")
                          and r["method"] == "GET", timeout, f"a request for {url}")

    def wait_report(self, mark=(0, 0), timeout=30, **fields):
        return self._wait(self.reports, mark[1],
                          lambda r: all(r.get(k) == v for k, v in fields.items()),
                          timeout, f"a report with {fields}")

    def requests_after(self, mark):
        with self.changed:
            return self.requests[mark[0]:]

    def requests_for(self, host):
        with self.changed:
            return [r for r in self.requests if r["host"] == host]


class _Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    web = None  # set on the subclass made for each Web

    def _answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        host = (self.headers.get("Host") or "").split(":")[0]
        path = urlsplit(self.path).path
        request = {"time": time.time(), "method": self.command, "host": host,
                   "path": path, "target": self.path, "headers": dict(self.headers)}
        report = None
        if path == "/__report" and self.command == "POST":
            report = json.loads(body or b"{}")
            report["received"] = request["time"]
            answer = ("text/plain", b"ok", 200)
        elif (host, path) in self.web.routes:
            answer = (*self.web.routes[(host, path)], 200)
        else:
            answer = ("text/plain", b"not found", 404)
        self.web.record(request, report)
        content_type, payload, status = answer
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(payload)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(payload)

    do_GET = do_POST = do_HEAD = _answer

    def log_message(self, *args):
        pass


class _TlsServer(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, handler, context):
        self.context = context
        super().__init__((address, 443), handler)

    def finish_request(self, request, client_address):
        # The handshake happens on the connection's own thread, so a slow or
        # refusing client holds up no one else.
        try:
            request = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            return
        try:
            super().finish_request(request, client_address)
        finally:
            request.close()

    def handle_error(self, request, client_address):
        pass  # clients that drop a connection are normal for a browser


class Listener:
    """One HTTPS server on port 443 of an address, in a thread of its own."""

    def __init__(self, address, web, context):
        handler = type("Handler", (_Handler,), {"web": web})
        self.server = _TlsServer(address, handler, context)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


# --- X -------------------------------------------------------------------------

class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def send_close_request(display, window):
    """Sends WM_DELETE_WINDOW, as a window manager does when the close button is pressed."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise OSError(f"cannot open display {display}")
    client_message = 33
    event = _XEvent()
    event.xclient.type = client_message
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
    x11.XFlush(connection)
    x11.XCloseDisplay(connection)


class Screenshot:
    """The whole screen as RGB, kept as a PNG for people to look at."""

    def __init__(self, ppm):
        self.taken = time.time()
        self.width, self.height, rest = self._split_ppm(ppm)
        self.rgb = rest[: self.width * self.height * 3]

    def save(self, path):
        rows = b"".join(b"\0" + self.rgb[y * self.width * 3:(y + 1) * self.width * 3]
                        for y in range(self.height))
        chunk = lambda kind, data: (len(data).to_bytes(4, "big") + kind + data
                                    + zlib.crc32(kind + data).to_bytes(4, "big"))
        ihdr = self.width.to_bytes(4, "big") + self.height.to_bytes(4, "big") + bytes([8, 2, 0, 0, 0])
        path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
                         + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))

    @staticmethod
    def _split_ppm(ppm):
        fields, position = [], 0
        while len(fields) < 4:  # magic, width, height, maxval, each followed by whitespace
            end = position
            while ppm[end] not in b" \t\r\n":
                end += 1
            if end > position:
                fields.append(ppm[position:end])
            position = end + 1
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("not an 8-bit binary PPM")
        return int(fields[1]), int(fields[2]), ppm[position:]

    def pixel(self, x, y):
        """The colour at (x, y) as '#rrggbb'."""
        offset = (y * self.width + x) * 3
        return "#" + self.rgb[offset:offset + 3].hex()

    def find(self, colour, box):
        """Count and bounding box (left, top, right, bottom) of pixels of colour inside box."""
        target = bytes.fromhex(colour.lstrip("#"))
        left, top, right, bottom = box
        count, bounds = 0, None
        for y in range(top, bottom):
            row = self.rgb[(y * self.width + left) * 3:(y * self.width + right) * 3]
            x = row.find(target)
            while x != -1:
                if x % 3 == 0:
                    px = left + x // 3
                    count += 1
                    bounds = (px, y, px + 1, y + 1) if bounds is None else (
                        min(bounds[0], px), bounds[1], max(bounds[2], px + 1), y + 1)
                x = row.find(target, x + 1)
        return count, bounds


def view_box(geometry, width, height):
    """Screen box (left, top, right, bottom) of a web view of width x height in a window
    at geometry: the view fills the bottom of the window, below the menu bar if any."""
    x, y, window_width, window_height = geometry
    top = y + window_height - height
    return x, top, x + width, top + height


# --- the program -----------------------------------------------------------------

class Run:
    """One start of a program, with its own home and XDG folders unless given some."""

    def __init__(self, bed, command, home, env):
        self.bed, self.home = bed, home
        for name in ("data", "cache", "config", "runtime"):
            (home / name).mkdir(parents=True, exist_ok=True)
        (home / "runtime").chmod(0o700)
        environment = {
            "PATH": f"{bed.fake_bin}:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin",
            "HOME": str(home), "XDG_DATA_HOME": str(home / "data"),
            "XDG_CACHE_HOME": str(home / "cache"), "XDG_CONFIG_HOME": str(home / "config"),
            "XDG_RUNTIME_DIR": str(home / "runtime"), "DISPLAY": bed.display,
            "LANG": "C.UTF-8", **env}
        bed.run_count += 1
        self.log = bed.artifacts / f"program-{bed.run_count}.log"
        with open(self.log, "wb") as log:
            self.started = time.time()
            self.process = subprocess.Popen([*DIE_WITH_BED, *map(str, command)], env=environment,
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=log)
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
        self.folder = Path(tempfile.mkdtemp(prefix="corvadel-e2e-"))
        self.web = Web()
        self.web.serve_page(self.game_url, "game.html")
        try:
            self._set_up()
        except BaseException:
            self.close()
            raise

    def _set_up(self):
        run("ip", "link", "set", "lo", "up")
        run("ip", "addr", "replace", ADDRCONFIG_ADDRESS, "dev", "lo")
        hosts = self.folder / "hosts"
        hosts.write_text(f"127.0.0.1 localhost\n{GAME_ADDRESS} {self.game_host}\n"
                         + "".join(f"{OTHERS_ADDRESS} {h}\n" for h in self.other_hosts))
        self._bind_over(hosts, "/etc/hosts")
        ca, cert, key = make_certificates(self.folder, [self.game_host, *self.other_hosts])
        bundle = self.folder / "ca-certificates.crt"
        bundle.write_bytes(Path("/etc/ssl/certs/ca-certificates.crt").read_bytes() + ca.read_bytes())
        self._bind_over(bundle, "/etc/ssl/certs/ca-certificates.crt")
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

    def _bind_over(self, replacement, target):
        run("mount", "--bind", str(replacement), target)
        self.mounts.append(target)

    def _start_service(self, command):
        """Starts a server that writes where to reach it to the fd given as {fd}; returns that."""
        read_end, write_end = os.pipe()
        service = subprocess.Popen([*DIE_WITH_BED, *(p.format(fd=write_end) for p in command)],
                                   pass_fds=[write_end], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.services.append(service)
        self.own_children.add(service.pid)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            answer = pipe.readline().strip()
        if not answer:
            raise RuntimeError(f"{command[0]} did not start")
        return answer

    def _start_x(self):
        number = self._start_service(["Xvfb", "-displayfd", "{fd}", "-screen", "0",
                                      f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp", "-noreset"])
        self.display = f":{number}"

    def session_bus(self):
        """A private D-Bus session bus (these machines have none); returns its address."""
        return self._start_service(["dbus-daemon", "--session", "--nofork", "--print-address={fd}"])

    def set_game_online(self, online):
        """Online, the game host answers; offline, its connections are refused."""
        if online and self.game is None:
            self.game = Listener(GAME_ADDRESS, self.web, self.tls)
        elif not online and self.game is not None:
            self.game.close()
            self.game = None

    def start(self, *args, home=None, env=None):
        """Starts the program; a fresh home unless home (from an earlier run) is given."""
        return self.launch([self.program, *args], home, env)

    def launch(self, command, home=None, env=None):
        """Starts any command as start() starts the program."""
        home = home or Path(tempfile.mkdtemp(prefix="home-", dir=self.folder))
        program = Run(self, command, home, env or {})
        self.runs.append(program)
        return program

    def opened(self):
        """Every argument list the program handed to xdg-open, in order."""
        if not self.opened_log.exists():
            return []
        return [json.loads(line) for line in self.opened_log.read_text().splitlines()]

    # X helpers

    def x(self, *args, check=True):
        return subprocess.run(args, env={**os.environ, "DISPLAY": self.display}, check=check,
                              capture_output=True, text=True).stdout

    def windows(self, name="^Corvadel$", pid=None):
        """Visible top-level windows whose title matches name (a regular expression)."""
        command = ["xdotool", "search", "--onlyvisible", "--name", name]
        if pid is not None:
            command[2:2] = ["--pid", str(pid)]
        return [int(w) for w in self.x(*command, check=False).split()]

    def geometry(self, window):
        """(x, y, width, height) of the window on the screen."""
        values = {}
        for line in self.x("xwininfo", "-id", str(window)).splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return tuple(int(values[k]) for k in
                     ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def settled_geometry(self, window, timeout=10):
        """The geometry once it has stopped changing for half a second."""
        previous = self.geometry(window)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(0.5)
            current = self.geometry(window)
            if current == previous:
                break
            previous = current
        return previous

    def key(self, window, keys):
        """Focuses window and types keys (xdotool names, e.g. 'ctrl+q') as a user would."""
        self.x("xdotool", "windowfocus", "--sync", str(window))
        self.x("xdotool", "key", "--clearmodifiers", keys)

    def click(self, x, y):
        self.x("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")

    def resize(self, window, width, height):
        self.x("xdotool", "windowsize", str(window), str(width), str(height))

    def request_close(self, window):
        send_close_request(self.display, window)

    def screenshot(self, name=None):
        """The screen now; with a name, also saved as <artifacts>/<n>-<name>.png."""
        ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                             capture_output=True, check=True,
                             env={**os.environ, "DISPLAY": self.display}).stdout
        shot = Screenshot(ppm)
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
            wait_until(probe, timeout, f"the screen to show {name}", interval=0.3)
        finally:
            if last:
                self.shot_count += 1
                last[0].save(self.artifacts / f"{self.shot_count:02d}-{name}.png")
        return last[0]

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
        for pid in descendants_of(os.getpid()):  # leftovers handed to us as subreaper
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        time.sleep(0.2)
        self.reap()
        with open(self.artifacts / "requests.jsonl", "w") as log:
            for request in self.web.requests:
                log.write(json.dumps(request) + "\n")
        for target in reversed(self.mounts):  # the next bed in this process starts clean
            run("umount", target)
        shutil.rmtree(self.folder, ignore_errors=True)


class BedTestCase(unittest.TestCase):
    """A group of tests sharing one bed; programs still running are killed at its end."""

    bed = None

    @classmethod
    def setUpClass(cls):
        cls.bed = Bed(OPTIONS.program, OPTIONS.settings, Path(OPTIONS.artifacts) / cls.__name__)
        cls.addClassCleanup(cls.bed.close)  # also when a subclass's setUpClass fails


OPTIONS = None


def parse_options(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the program to test")
    parser.add_argument("--settings", required=True, help="settings.json made by CMake")
    parser.add_argument("--artifacts", required=True, help="folder for screenshots and logs")
    return parser.parse_known_args(argv)


def main():
    """Runs the calling script's test cases inside the bed's namespaces."""
    global OPTIONS
    enter_namespaces()
    become_subreaper()
    OPTIONS, rest = parse_options(sys.argv[1:])
    unittest.main(module="__main__", argv=[sys.argv[0], *rest], verbosity=2)
