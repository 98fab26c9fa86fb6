#!/usr/bin/env python3
"""The demo platform: a small local server that plays the game platform's web servers.

Each side of the platform (the update service, the login page, the game page) is a module of this folder
with two functions:

    add_arguments(parser)   adds the side's command-line options
    make_side(platform)     returns an object with routes() -> {path: handler(request)} for GET,
                            control(settings: dict) -> None, reset() -> None, and optionally
                            post_routes() -> {path: handler(request)} for POST and state() -> a JSON-able dict

A route's path is matched exactly, or, when it ends in "*", as a prefix. A side that plays a host of another
name (a publisher's revocation list) lists it in hosts() -> {name}: the platform answers a request in absolute
form (an HTTP proxy's request) for those hosts and for its own address, and 502 for any other. A POST handler finds the form
fields in request.form ({name: [values]}) and the raw body in request.body. Sides are made in the order of SIDES and are found by later
ones in platform.sides.

The server itself offers, for tests:
    GET /control/<side>?key=value&...   changes a side's settings (fault modes); answers "ok"
    GET /control/<side>/state           what the side has seen, as JSON
    GET /control/reset                  every side back to its start settings, request log emptied
    GET /control/requests               the request log: one line per request, "<path+query>\t<user agent>"

Run:  python3 server.py --port 0 --branding-out /tmp/branding.txt --offers build/tools/demo-platform/offers
The first line on standard output is the port the server listens on.
"""
import argparse
import importlib
import json
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

HERE = Path(__file__).resolve().parent
SIDES = ["update_side", "login_side", "game_side", "tsa_side", "pki_side"]
DEFAULT_BRANDING = HERE.parent.parent / "res" / "strings.txt"
LOGIN_SLOT = 48  # the login address keeps the NUL padding of its slot
MAX_FORM_BYTES = 64 * 1024


def read_string_table(path):
    """The branding table as {number: stored text}, escapes kept as written."""
    table = {}
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        number, tab, text = line.partition("\t")
        if tab and number.isdigit():
            table[int(number)] = text
    return table


def write_branding(path, source, base_url):
    """Writes a string table that points the login page (114) and the version service (191) at us."""
    lines = []
    login = base_url + "/login/"
    for line in Path(source).read_text(encoding="utf-8").splitlines():
        number, tab, _ = line.partition("\t")
        if tab and number == "114":
            line = "114\t" + login + "\\0" * max(0, LOGIN_SLOT - len(login))
        elif tab and number == "191":
            line = "191\t" + base_url
        lines.append(line)
    Path(path).write_text("\n".join(lines) + "\n", encoding="utf-8")


class Platform:
    """What the sides share: the address, the branding, the state folder, the request log."""

    def __init__(self, args, port):
        self.args = args
        self.host = args.host
        self.port = port
        self.base_url = f"http://{args.host}:{port}"
        self.branding = read_string_table(args.branding)
        self.state_dir = Path(args.state_dir) if args.state_dir else None
        self.stopping = threading.Event()
        self.sides = {}
        self._lock = threading.Lock()
        self._requests = []

    def record(self, request):
        """Notes the request's method (POST only), path and query; never a body, so no password."""
        method = "" if request.command == "GET" else request.command + " "
        with self._lock:
            self._requests.append(f"{method}{request.path}\t{request.headers.get('User-Agent', '')}")

    def requests_text(self):
        with self._lock:
            return "".join(line + "\n" for line in self._requests)

    def forget_requests(self):
        with self._lock:
            self._requests.clear()


def find_route(sides, kind, path):
    """The handler of the first side whose routes of this kind hold the path (exactly or as a prefix)."""
    for side in sides:
        routes = getattr(side, kind, dict)()
        handler = routes.get(path)
        if handler:
            return handler
        for key, handler in routes.items():
            if key.endswith("*") and path.startswith(key[:-1]):
                return handler
    return None


class Handler(BaseHTTPRequestHandler):
    server_version = "DemoPlatform/1"

    def log_message(self, format, *args):
        if not self.server.platform.args.quiet:
            super().log_message(format, *args)

    def send_bytes(self, status, body, content_type, headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def send_text(self, status, text, content_type="text/plain; charset=utf-8"):
        self.send_bytes(status, text.encode("utf-8"), content_type)

    def played_host(self, url):
        """Whether a request for this address is ours to answer: in origin form, or for a host we play."""
        if not url.scheme:
            return True
        platform = self.server.platform
        played = {f"{platform.host}:{platform.port}"}
        for side in self.server.sides.values():
            played |= getattr(side, "hosts", set)()
        return url.scheme == "http" and url.netloc.lower() in played

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        self.query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        if not self.played_host(url):
            self.server.platform.record(self)
            return self.send_text(502, f"no way to {url.netloc}\n")
        if url.path.startswith("/control/"):
            return self.control(url.path[len("/control/"):])
        self.serve(url.path, "routes")

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        self.query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        length = self.headers.get("Content-Length") or "0"
        if not length.isdigit() or int(length) > MAX_FORM_BYTES:
            self.close_connection = True
            return self.send_text(413, "a form of at most 64 KiB with its Content-Length\n")
        length = int(length)
        self.body = self.rfile.read(length)
        self.form = urllib.parse.parse_qs(self.body.decode("utf-8", "replace"), keep_blank_values=True)
        self.serve(url.path, "post_routes")

    def serve(self, path, kind):
        self.server.platform.record(self)
        handler = find_route(self.server.sides.values(), kind, path)
        if handler:
            return handler(self)
        if kind != "routes" and find_route(self.server.sides.values(), "routes", path):
            return self.send_text(405, "method not allowed\n")
        self.send_text(404, "not found\n")

    def control(self, what):
        platform = self.server.platform
        if what == "requests":
            return self.send_text(200, platform.requests_text())
        if what == "reset":
            for side in self.server.sides.values():
                side.reset()
            platform.forget_requests()
            return self.send_text(200, "ok\n")
        name, _, detail = what.partition("/")
        side = self.server.sides.get(name)
        if not side or detail not in ("", "state") or (detail and not hasattr(side, "state")):
            return self.send_text(404, "no such side\n")
        if detail == "state":
            return self.send_text(200, json.dumps(side.state(), ensure_ascii=False, indent=1) + "\n",
                                  "application/json; charset=utf-8")
        try:
            side.control({key: values[-1] for key, values in self.query.items()})
        except ValueError as error:
            return self.send_text(400, f"{error}\n")
        self.send_text(200, "ok\n")


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that stops reading (a download cut short on purpose) is no error of the platform.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description="The demo game platform on loopback.")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=47810, help="0 picks a free port")
    parser.add_argument("--port-file", help="also write the chosen port into this file")
    parser.add_argument("--state-dir", help="folder for state the sides keep between requests")
    parser.add_argument("--branding", default=str(DEFAULT_BRANDING), help="the string table to start from")
    parser.add_argument("--branding-out", help="write a string table pointing strings 114 and 191 at this server")
    parser.add_argument("--quiet", action="store_true", help="no access log on standard error")
    modules = {name: importlib.import_module(name) for name in SIDES}
    for module in modules.values():
        module.add_arguments(parser)
    args = parser.parse_args()

    server = Server((args.host, args.port), Handler)
    port = server.server_address[1]
    server.platform = Platform(args, port)
    for name, module in modules.items():
        server.platform.sides[name.removesuffix("_side")] = module.make_side(server.platform)
    server.sides = server.platform.sides
    if args.branding_out:
        write_branding(args.branding_out, args.branding, server.platform.base_url)
    if args.port_file:
        Path(args.port_file).write_text(f"{port}\n")
    print(port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.platform.stopping.set()


if __name__ == "__main__":
    sys.path.insert(0, str(HERE))
    main()
