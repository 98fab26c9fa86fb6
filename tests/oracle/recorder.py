"""The oracle page's server and recorder, on 127.0.0.1 at a free port (Python standard library only).

    GET  /oracle/play_gamecode?run=RUN...   the page (the address holds play_gamecode, the launcher's mark
                                            of a game address, so the demo platform's --game-url can lead there)
    GET  /oracle/threads?run=RUN            the threads page, served cross-origin isolated (COOP same-origin,
                                            COEP require-corp)
    GET  /oracle/*.js, /oracle/tone.wav     the pages' scripts and workers, and a looping tone made here
    GET  /oracle/socket?run=RUN             a WebSocket that answers each text message with "echo: " and
                                            the text, and each binary one with its bytes reversed
    POST /oracle/record?run=RUN             a JSON array of records, each with type, seq, page and t (a
                                            beacon's too)
    GET  /oracle/command?run=RUN&page=P     long poll: the next command for that page, or 204 after a while

Records are kept per run in the order of their sequence numbers within each page load.
"""
import base64
import hashlib
import io
import json
import math
import struct
import sys
import threading
import time
import urllib.parse
import wave
from collections import Counter
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

PAGE = Path(__file__).resolve().parent / "page"
POLL_SECONDS = 10
MAX_RECORDS_PER_PAGE = 20000  # a page that floods (a key repeating for ever) is cut there; the rest is counted
WEBSOCKET_KEY_SUFFIX = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
# What makes a document cross-origin isolated; its workers' scripts carry the embedder policy too.
ISOLATED = {"Cross-Origin-Opener-Policy": "same-origin", "Cross-Origin-Embedder-Policy": "require-corp"}
SUBRESOURCE = {"Cross-Origin-Embedder-Policy": "require-corp", "Cross-Origin-Resource-Policy": "same-origin"}


def tone_wav(seconds=2.0, rate=22050, frequency=440.0):
    """A quiet sine tone as 16-bit mono WAV."""
    frames = b"".join(struct.pack("<h", int(6000 * math.sin(2 * math.pi * frequency * i / rate)))
                      for i in range(int(seconds * rate)))
    out = io.BytesIO()
    with wave.open(out, "wb") as wav:
        wav.setnchannels(1)
        wav.setsampwidth(2)
        wav.setframerate(rate)
        wav.writeframes(frames)
    return out.getvalue()


def read_exactly(stream, count):
    data = stream.read(count)
    if len(data) != count:
        raise ConnectionError("the WebSocket ended")
    return data


def websocket_frame(opcode, payload):
    """A server's frame: final, unmasked."""
    length = len(payload)
    if length < 126:
        header = struct.pack("!BB", 0x80 | opcode, length)
    elif length < 65536:
        header = struct.pack("!BBH", 0x80 | opcode, 126, length)
    else:
        header = struct.pack("!BBQ", 0x80 | opcode, 127, length)
    return header + payload


def websocket_echo(reader, writer):
    """Answers a client's frames (each masked, each whole) until it closes."""
    while True:
        first, second = read_exactly(reader, 2)
        opcode, length = first & 0x0F, second & 0x7F
        if length == 126:
            length = struct.unpack("!H", read_exactly(reader, 2))[0]
        elif length == 127:
            length = struct.unpack("!Q", read_exactly(reader, 8))[0]
        mask = read_exactly(reader, 4) if second & 0x80 else b"\0\0\0\0"
        payload = bytes(b ^ mask[i % 4] for i, b in enumerate(read_exactly(reader, length)))
        if opcode == 0x1:
            writer.write(websocket_frame(0x1, b"echo: " + payload))
        elif opcode == 0x2:
            writer.write(websocket_frame(0x2, payload[::-1]))
        elif opcode == 0x9:
            writer.write(websocket_frame(0xA, payload))
        elif opcode == 0x8:
            writer.write(websocket_frame(0x8, payload[:2]))
            writer.flush()
            return
        writer.flush()


class QuietServer(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A page that goes (a quit, a reload) leaves its waiting command request behind: no error of ours.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


class Recorder:
    def __init__(self):
        self.changed = threading.Condition()
        self.runs = {}  # run -> [record]
        self.dropped = {}  # page -> records beyond MAX_RECORDS_PER_PAGE
        self.full_since = {}  # page -> when the first record was dropped, by the wall clock
        self.kept = Counter()  # page -> records kept
        self.commands = {}  # run -> [command]
        self.next_command = 0
        script = "text/javascript; charset=utf-8"
        self.files = {f"/oracle/{path.name}": (path.read_bytes(), script, SUBRESOURCE) for path in PAGE.glob("*.js")}
        self.files["/oracle/tone.wav"] = (tone_wav(), "audio/wav", {})
        self.files["/oracle/threads"] = ((PAGE / "threads.html").read_bytes(), "text/html; charset=utf-8", ISOLATED)
        self.index = (PAGE / "index.html").read_bytes()
        recorder = self

        class Handler(BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                url = urllib.parse.urlsplit(self.path)
                query = urllib.parse.parse_qs(url.query)
                if url.path.startswith("/oracle/play_gamecode"):
                    return self.send(200, recorder.index, "text/html; charset=utf-8")
                if url.path in recorder.files:
                    return self.send(200, *recorder.files[url.path])
                if url.path == "/oracle/socket" and self.headers.get("Upgrade", "").lower() == "websocket":
                    return self.websocket()
                if url.path == "/oracle/command":
                    command = recorder.take_command(query.get("run", [""])[0], query.get("page", [""])[0])
                    if command is None:
                        return self.send(204, b"", "text/plain")
                    return self.send(200, json.dumps(command).encode(), "application/json")
                self.send(404, b"not found\n", "text/plain")

            def do_POST(self):
                url = urllib.parse.urlsplit(self.path)
                body = self.rfile.read(int(self.headers.get("Content-Length") or 0))
                if url.path != "/oracle/record":
                    return self.send(404, b"not found\n", "text/plain")
                recorder.add(urllib.parse.parse_qs(url.query).get("run", [""])[0], json.loads(body))
                self.send(204, b"", "text/plain")

            def websocket(self):
                key = self.headers.get("Sec-WebSocket-Key", "").encode()
                accept = base64.b64encode(hashlib.sha1(key + WEBSOCKET_KEY_SUFFIX).digest()).decode()
                # An HTTP/1.1 status line, whatever the handler's version for its other answers.
                self.wfile.write(f"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                 f"Sec-WebSocket-Accept: {accept}\r\n\r\n".encode())
                try:
                    websocket_echo(self.rfile, self.wfile)
                except ConnectionError:
                    pass  # the page went without closing
                self.close_connection = True

            def send(self, status, body, content_type, headers=None):
                self.send_response(status)
                for name, value in (headers or {}).items():
                    self.send_header(name, value)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

        self.server = QuietServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()

    def url(self, run):
        return f"http://127.0.0.1:{self.port}/oracle/play_gamecode?run={run}"

    def add(self, run, records):
        with self.changed:
            found = self.runs.setdefault(run, [])
            for record in records:
                if self.kept[record["page"]] < MAX_RECORDS_PER_PAGE:
                    self.kept[record["page"]] += 1
                    found.append(record)
                else:
                    self.dropped[record["page"]] = self.dropped.get(record["page"], 0) + 1
                    self.full_since.setdefault(record["page"], time.time())
            self.changed.notify_all()

    def ordered(self, run):
        """The run's records, page after page in the order of their loads, each page's by sequence number."""
        found = list(self.runs.get(run, []))
        pages = {}
        for record in found:
            pages.setdefault(record["page"], len(pages))
        return sorted(found, key=lambda r: (pages[r["page"]], r["seq"]))

    def records(self, run, since=0.0, until=None, types=None):
        """The run's records (state reports left out unless asked for) made in [since, until), by wall clock."""
        with self.changed:
            found = self.ordered(run)
        return [r for r in found if r["t"] >= since * 1000 and (until is None or r["t"] < until * 1000)
                and (r["type"] in types if types else r["type"] != "state")]

    def wait(self, run, predicate, timeout, what):
        """Waits until predicate(records of the run) is true; gives its value, or None after the timeout."""
        deadline = time.monotonic() + timeout
        with self.changed:
            while True:
                value = predicate(self.ordered(run))
                if value:
                    return value
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.changed.wait(min(left, 0.25))

    def command(self, run, name, **values):
        """Hands a command to the run's latest page (the page that recorded the last load); gives it."""
        with self.changed:
            loads = [r["page"] for r in self.runs.get(run, []) if r["type"] == "load"]
            self.next_command += 1
            command = dict(values, name=name, id=self.next_command, page=loads[-1] if loads else None)
            self.commands.setdefault(run, []).append(command)
            self.changed.notify_all()
        return command

    def ask_state(self, run, timeout=10):
        """The state of the run's latest page as it reports it now (None when the page does not answer)."""
        command = self.command(run, "state")
        return self.wait(run, lambda records: next((r for r in records if r["type"] == "state" and
                                                    r.get("request") == command["id"]), None), timeout, "state")

    def take_command(self, run, page):
        deadline = time.monotonic() + POLL_SECONDS
        with self.changed:
            while True:
                waiting = self.commands.get(run, [])
                mine = next((c for c in waiting if c["page"] in (None, page)), None)
                if mine:
                    waiting.remove(mine)
                    return mine
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.changed.wait(left)
