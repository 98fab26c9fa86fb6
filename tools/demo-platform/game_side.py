"""The game side of the demo platform: the game page that the server list's links lead to.

    GET /game/play_gamecode?...&svname=<name>/   the game page for a visitor with a live login session,
                                                 otherwise 403 with a page that says so. The server name is
                                                 read from the address as the launcher reads it: the whole
                                                 address percent-decoded as UTF-8, the text after
                                                 "svname=" up to the first "/".
    GET /game/assets/game.js, /game/assets/sprite.png
                                                 the game's script and sprite sheet, cacheable for an hour,
                                                 with an ETag (a matching If-None-Match gets 304)
    GET /game/beacon?event=...                   what the page reports: event=load (with w, h, best,
                                                 visits, server, account), event=keydown (key, code) for the first
                                                 32 keys of a page, event=resize (w, h); answers 204
    GET /game/service?from=...[&close=1]         the service page that the game page and the server list
                                                 open in a window of their own; it names the visitor's
                                                 account (or "-" without a live session), and with close=1
                                                 closes its window by script a moment after loading

Settings: stalls=1 makes the game page report every frame that comes more than 100 ms after the one before
while the page is on show (event=stall: ms), which the screenshot benchmark counts. still=1 serves, in place of
the game, a page whose picture never moves (pages/still.html: a colour of
its own for every device pixel), which reports its viewport and a few pixels as its canvas reads them back
(event=still: w, h, dpr, cw, ch, points "x,y,r,g,b;..."). The login side's game_ads puts an advertisement's frame on the game page. State, GET /control/game/state: {"pages": game pages served, "refused": visitors turned away,
"assets": [{"path", "status"}] in order (200 or 304), "beacons": [{name: value}] in order,
"services": [{"from", "account"}] in order (account null without a live session)}.
Everything is forgotten by /control/reset.
"""
import re
import threading
import urllib.parse

from sprites import sprite_sheet_png
from web import CachedFile, NO_STORE, Raw, read_page, render, send_page

GAME_PATH = "/game/play_gamecode"
MAX_BEACONS = 1000


def add_arguments(parser):
    pass


def make_side(platform):
    return GameSide(platform)


def server_name(address):
    """The server name the launcher would read from this address ("" when there is none)."""
    raw = address.encode("latin-1", "replace")
    decoded = re.sub(rb"%([0-9A-Fa-f]{2})", lambda match: bytes([int(match[1], 16)]), raw)
    text = decoded.decode("utf-8", "replace")
    found = text.find("svname")
    return "" if found < 0 else text[found + 7:].split("/", 1)[0]


class GameSide:
    def __init__(self, platform):
        self.platform = platform
        self.assets = {
            "/game/assets/game.js": CachedFile(read_page("game.js").encode("utf-8"), "text/javascript; charset=utf-8"),
            "/game/assets/sprite.png": CachedFile(sprite_sheet_png(), "image/png"),
        }
        self.lock = threading.Lock()
        self.reset()

    def reset(self):
        with self.lock:
            self.pages = 0
            self.refused = 0
            self.fetched = []
            self.beacons = []
            self.services = []
            self.still = False
            self.stalls = False

    def control(self, changes):
        for key, value in changes.items():
            if key not in ("still", "stalls"):
                raise ValueError(f"unknown setting {key}")
            setattr(self, key, value == "1")

    def state(self):
        with self.lock:
            return {"pages": self.pages, "refused": self.refused, "assets": list(self.fetched),
                    "beacons": list(self.beacons), "services": list(self.services)}

    def routes(self):
        routes = {GAME_PATH: self.game, "/game/beacon": self.beacon, "/game/service": self.service}
        routes.update({path: self.asset for path in self.assets})
        return routes

    def game(self, request):
        login = self.platform.sides["login"]
        account = login.account_of(request)
        if account is None:
            with self.lock:
                self.refused += 1
            return send_page(request, 403, render("denied.html"))
        with self.lock:
            self.pages += 1
            still = self.still
            stalls = "1" if self.stalls else "0"
        if still:
            return send_page(request, 200, render("still.html"))
        ad = ""
        if login.setting("game_ads") == "1":
            ad = (f'<iframe src="{login.other_site()}/ad/game.html" style="position:fixed;left:10px;top:40px;'
                  'width:200px;height:40px;border:0"></iframe>')
        send_page(request, 200, render("game.html", server=server_name(request.path), account=account, ad=Raw(ad),
                                          stalls=stalls))

    def service(self, request):
        account = self.platform.sides["login"].account_of(request)
        with self.lock:
            self.services.append({"from": request.query.get("from", [""])[-1], "account": account})
        send_page(request, 200, render("service.html", account=account or "-"))

    def asset(self, request):
        path = urllib.parse.urlsplit(request.path).path
        # Noted before the answer goes out: the client's next request may be handled on another thread
        # as soon as it has this answer.
        with self.lock:
            self.fetched.append({"path": path, "status": self.assets[path].status(request)})
        self.assets[path].send(request)

    def beacon(self, request):
        with self.lock:
            if len(self.beacons) < MAX_BEACONS:
                self.beacons.append({key: values[-1] for key, values in request.query.items()})
        request.send_response(204)
        request.send_header(*NO_STORE)
        request.end_headers()
