"""The local HTTPS servers standing in for the game and the outside sites, what they
serve, and the log of everything they were asked."""

import json
import ssl
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from urllib.parse import urlsplit

from processes import run

PAGES = Path(__file__).resolve().parent / "pages"
# The game's background, which tests look for on the screen: every server answers
# GAME_STYLESHEET with it, and the scenario pages link it.
GAME_BACKGROUND = "#2e7d32"
GAME_STYLESHEET = "/__game.css"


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


def route(url):
    """The (host, path) that answers for url."""
    parts = urlsplit(url)
    return parts.hostname, parts.path or "/"


def is_get_of(url):
    return lambda request: (request["method"] == "GET"
                            and (request["host"], request["path"]) == route(url))


class Web:
    """What the local servers serve, and everything they were asked."""

    def __init__(self):
        self.routes = {}        # (host, path) -> (content type, body, further headers)
        self.redirects = {}     # (host, path) -> where it redirects to
        self.held = {}          # (host, path) -> event that lets its answers go
        self.held_rest = {}     # (host, path) -> (bytes sent at once, event that lets the rest go)
        self.storable = set()   # (host, path) the browser may keep, e.g. in its back/forward cache
        self.requests = []      # every request, in arrival order
        self.reports = []       # bodies POSTed to /__report by scenario pages
        self.changed = threading.Condition()

    def serve(self, url, body, content_type="text/html; charset=utf-8", storable=False, headers=None):
        """Answers requests for url with body and any further headers; not kept by the
        browser unless storable."""
        self.routes[route(url)] = (
            content_type, body.encode() if isinstance(body, str) else body, headers or {})
        if storable:
            self.storable.add(route(url))

    def serve_page(self, url, name, storable=False):
        self.serve(url, (PAGES / name).read_bytes(), storable=storable)

    def redirect(self, url, location):
        """Answers requests for url with a 302 redirect to location."""
        self.redirects[route(url)] = location

    def hold(self, url):
        """Keeps answers for url waiting (a slow server) until the returned event is set."""
        release = threading.Event()
        self.held[route(url)] = release
        return release

    def hold_rest(self, url, sent):
        """Answers url with its first `sent` bytes at once and keeps the rest waiting (a
        page that has begun to load but not finished) until the returned event is set."""
        release = threading.Event()
        self.held_rest[route(url)] = (sent, release)
        return release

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
        """The first GET of url after mark, once it has come."""
        return self._wait(self.requests, mark[0], is_get_of(url), timeout,
                          f"a request for {url}")

    def wait_report(self, mark=(0, 0), timeout=30, **fields):
        """The first report after mark holding all of fields, once it has come."""
        return self._wait(self.reports, mark[1],
                          lambda r: all(r.get(k) == v for k, v in fields.items()),
                          timeout, f"a report with {fields}")

    def gets_of(self, url, mark=(0, 0)):
        """Every GET of url since mark."""
        with self.changed:
            return list(filter(is_get_of(url), self.requests[mark[0]:]))

    def reports_where(self, mark=(0, 0), **fields):
        """Every report so far, or since mark, holding all of fields."""
        with self.changed:
            return [r for r in self.reports[mark[1]:]
                    if all(r.get(k) == v for k, v in fields.items())]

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
        headers = {}
        if path == "/__report" and self.command == "POST":
            report = json.loads(body or b"{}")
            report["received"] = request["time"]
            answer = ("text/plain", b"ok", 200)
        elif path == GAME_STYLESHEET:
            answer = ("text/css", f"html, body {{ background: {GAME_BACKGROUND}; }}\n".encode(), 200)
        elif (host, path) in self.web.redirects:
            headers["Location"] = self.web.redirects[(host, path)]
            answer = ("text/plain", b"moved", 302)
        elif (host, path) in self.web.routes:
            content_type, payload, headers = self.web.routes[(host, path)]
            answer = (content_type, payload, 200)
        else:
            answer = ("text/plain", b"not found", 404)
        self.web.record(request, report)
        if (host, path) in self.web.held:
            self.web.held[(host, path)].wait(60)
        content_type, payload, status = answer
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(payload)))
        self.send_header("Cache-Control", "no-cache" if (host, path) in self.web.storable else "no-store")
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()
        sent, rest = self.web.held_rest.get((host, path), (len(payload), None))
        self.wfile.write(payload[:sent])
        if rest:
            self.wfile.flush()
            rest.wait(60)
        self.wfile.write(payload[sent:])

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
        # Closing waits for the server to look up from its poll: it looks often.
        self.thread = threading.Thread(target=self.server.serve_forever, args=(0.05,), daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()
