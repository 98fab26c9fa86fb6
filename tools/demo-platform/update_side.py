"""The update side of the demo platform: the version service and the download of the newer program.

Version service: GET at the path of branding string 192 (e.g. /getClientVersion.php?p=orvane&g=dorn&v=1.0.1.0)
answers "0" when v is the newest version and the download address otherwise.
Download: GET /download/<file name> sends the offered file with its Content-Length.

Settings, changed through /control/update?key=value (all back to these by /control/reset):
    newest          the newest version (default: --newest-version)
    answer          a fixed answer of the version service instead of "0" or the address
    answer_repeat   the fixed answer this many times over (for answers of megabytes)
    version_status  status of the version service (default 200)
    trickle_ms      the version service sends its answer one byte at a time, with a pause of this many
                    milliseconds before each byte (a service too slow to answer that never stalls long enough
                    for a time-out)
    offer           which file the download sends: good, renewed, unsigned, other, expired, revoked, notexe, same,
                    older, revoked-carrying-old-list (its signature carries the root's list from before the
                    revocation), good-carrying-list (good, its signature carrying the root's current list)
                    (files of the --offers folder), tampered (good with one byte changed at
                    tamper_at, default the middle), loop (a redirect to itself)
    status          status of the download (default 200)
    length          exact (default), none (no Content-Length), short (the connection closes 1000 bytes
                    before the announced end), long (announces 1000 bytes fewer than it sends), huge
                    (announces 4 GiB more than it sends)
    stall_after     after this many body bytes nothing more is sent; the connection stays open
    slow_ms         a pause after every 1024 bytes of the body; read again after every pause, so a slow
                    body runs at full speed from the moment it is set back to 0
    rate_bps        the body is sent at this many bytes a second, in pieces of a tenth of a second (at least a
                    byte); a fraction is allowed: 0.04 sends one byte every 25 s. Read again after every piece,
                    so a download can be slowed down or sped up while it runs
"""
import threading
import time
import urllib.parse
from pathlib import Path

OFFERS = ("good", "renewed", "unsigned", "other", "expired", "revoked", "notexe", "same", "older",
          "revoked-carrying-old-list", "good-carrying-list")
CHUNK = 64 * 1024


def add_arguments(parser):
    group = parser.add_argument_group("update side")
    group.add_argument("--offers", help="folder with the files the download offers (good, unsigned, ...)")
    group.add_argument("--newest-version", default="1.0.2.0", help="the version of the offered program")
    group.add_argument("--set", action="append", default=[], metavar="KEY=VALUE",
                       help="a start setting of the update side (see /control/update)")


def make_side(platform):
    return UpdateSide(platform)


class UpdateSide:
    def __init__(self, platform):
        self.platform = platform
        self.offers = Path(platform.args.offers) if platform.args.offers else None
        query = platform.branding.get(192, "getClientVersion.php?p=orvane&g=dorn&v=")
        self.version_path = "/" + query.partition("?")[0]
        self.lock = threading.Lock()
        self.start_settings = {"newest": platform.args.newest_version}
        for item in platform.args.set:
            key, _, value = item.partition("=")
            self.start_settings[key] = value
        self.reset()

    def reset(self):
        with self.lock:
            self.settings = dict(self.start_settings)

    def control(self, changes):
        for key in changes:
            if key not in {"newest", "answer", "answer_repeat", "version_status", "trickle_ms", "offer", "status",
                           "length", "stall_after", "slow_ms", "rate_bps", "tamper_at"}:
                raise ValueError(f"unknown setting {key}")
        with self.lock:
            self.settings.update(changes)

    def routes(self):
        return {self.version_path: self.version, "/download/" + self.file_name(): self.download}

    def setting(self, key, default=None):
        with self.lock:
            return self.settings.get(key, default)

    def file_name(self):
        return "diduda-vx-" + self.setting("newest")

    def download_url(self):
        return f"{self.platform.base_url}/download/{urllib.parse.quote(self.file_name())}"

    def version(self, request):
        status = int(self.setting("version_status", 200))
        answer = self.setting("answer")
        if answer is None:
            asked = request.query.get("v", [""])[-1]
            answer = "0" if asked == self.setting("newest") else self.download_url()
        else:
            answer *= int(self.setting("answer_repeat", 1))
        body = answer.encode("utf-8")
        request.send_response(status)
        request.send_header("Content-Type", "text/plain")
        request.send_header("Content-Length", str(len(body)))
        request.end_headers()
        trickle_ms = int(self.setting("trickle_ms", 0))
        if not trickle_ms:
            request.wfile.write(body)
            return
        for at in range(len(body)):
            if self.platform.stopping.wait(trickle_ms / 1000):
                return
            request.wfile.write(body[at:at + 1])
            request.wfile.flush()

    def download(self, request):
        offer = self.setting("offer", "good")
        if offer == "loop":
            request.send_response(302)
            request.send_header("Location", self.download_url())
            request.send_header("Content-Length", "0")
            request.end_headers()
            return
        if offer not in OFFERS and offer != "tampered":
            return request.send_text(404, "no such offer\n")
        path = self.offers / ("good" if offer == "tampered" else offer)
        size = path.stat().st_size
        length = self.setting("length", "exact")
        announced = {"exact": size, "short": size, "long": size - 1000, "none": None,
                     "huge": size + (1 << 32)}[length]
        sent_size = size - 1000 if length == "short" else size
        request.send_response(int(self.setting("status", 200)))
        request.send_header("Content-Type", "application/octet-stream")
        if announced is not None:
            request.send_header("Content-Length", str(announced))
        request.send_header("Connection", "close")
        request.end_headers()
        request.close_connection = True
        tamper_at = int(self.setting("tamper_at", size // 2)) if offer == "tampered" else None
        self.send_body(request, path, sent_size, tamper_at)

    def send_body(self, request, path, sent_size, tamper_at):
        stall_after = self.setting("stall_after")
        slow_ms = int(self.setting("slow_ms", 0))
        rate_bps = float(self.setting("rate_bps", 0))
        limit = sent_size if stall_after is None else min(sent_size, int(stall_after))
        sent = 0
        with open(path, "rb") as file:
            while sent < limit:
                step = max(1, int(rate_bps / 10)) if rate_bps else 1024 if slow_ms else CHUNK
                piece = bytearray(file.read(min(step, limit - sent)))
                if not piece:
                    break
                if tamper_at is not None and sent <= tamper_at < sent + len(piece):
                    piece[tamper_at - sent] ^= 0x01
                request.wfile.write(piece)
                sent += len(piece)
                if slow_ms:
                    request.wfile.flush()
                    time.sleep(slow_ms / 1000)
                    slow_ms = int(self.setting("slow_ms", 0))
                if rate_bps:
                    request.wfile.flush()
                    if self.platform.stopping.wait(len(piece) / rate_bps):
                        return
                    rate_bps = float(self.setting("rate_bps", 0))
        if stall_after is not None:
            request.wfile.flush()
            self.platform.stopping.wait(600)  # holds the connection open, sending nothing
