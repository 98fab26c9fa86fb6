#!/usr/bin/env python3
"""The demo platform: a small local server that plays the game platform's web servers.

Each side of the platform (the update service now; the login page and the game page later) is a module of
this folder with two functions:

    add_arguments(parser)   adds the side's command-line options
    make_side(platform)     returns an object with routes() -> {path: handler(request)} and
                            control(settings: dict) -> None, reset() -> None

The server itself offers, for tests:
    GET /control/<side>?key=value&...   changes a side's settings (fault modes); answers "ok"
    GET /control/reset                  every side back to its start settings, request log emptied
    GET /control/requests               the request log: one line per request, "<path+query>\t<user agent>"

Run:  python3 server.py --port 0 --branding-out /tmp/branding.txt --offers build/tools/demo-platform/offers
The first line on standard output is the port the server listens on.
"""
import argparse
import importlib
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

HERE = Path(__file__).resolve().parent
SIDES = ["update_side"]
DEFAULT_BRANDING = HERE.parent.parent / "res" / "strings.txt"
LOGIN_SLOT = 48  # the login address keeps the NUL padding of its slot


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
        self._lock = threading.Lock()
        self._requests = []

    def record(self, request):
        with self._lock:
            self._requests.append(f"{request.path}\t{request.headers.get('User-Agent', '')}")

    def requests_text(self):
        with self._lock:
            return "".join(line + "\n" for line in self._requests)

    def forget_requests(self):
        with self._lock:
            self._requests.clear()


class Handler(BaseHTTPRequestHandler):
    server_version = "DemoPlatform/1"

    def log_message(self, format, *args):
        if not self.server.platform.args.quiet:
            super().log_message(format, *args)

    def send_text(self, status, text, content_type="text/plain; charset=utf-8"):
        body = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        platform = self.server.platform
        url = urllib.parse.urlsplit(self.path)
        self.query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        if url.path.startswith("/control/"):
            return self.control(url.path[len("/control/"):])
        platform.record(self)
        for side in self.server.sides.values():
            handler = side.routes().get(url.path)
            if handler:
                return handler(self)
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
        side = self.server.sides.get(what)
        if not side:
            return self.send_text(404, "no such side\n")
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
    server.sides = {name.removesuffix("_side"): module.make_side(server.platform) for name, module in modules.items()}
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
