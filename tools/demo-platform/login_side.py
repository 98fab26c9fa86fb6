"""The login side of the demo platform: the login page and the server list.

The login address is branding string 114 with the program's "mac/<MAC>/" segment added, e.g.
/login/mac/00-1A-2B-3C-4D-5E/ (or /login/mac// without an adapter); any MAC text is accepted.

    GET  <login address>   the login form, or the server list for a visitor with a live session
    POST <login address>   action=login with account, password, remember: any non-empty account logs in;
                           the answer sets the session cookie and sends the browser back (303) to the list.
                           action=logout ends the session and sends the browser back to the form.

The session cookie is "vx_session": Max-Age one day, or thirty days with 记住我, an Expires date as well,
Path=/, HttpOnly, SameSite=Lax. Each server of the list is a link to the game page at
/game/play_gamecode?code=<game>&sid=<n>&svname=<percent-escaped UTF-8 name>/ on this server, or, with
--game-url ADDRESS, to ADDRESS with the same query items added (the benchmarks point it at their own page).
The password is only checked for being sent; it is never stored, logged or shown.

Settings, changed through /control/login?key=value (all back to these by /control/reset):
    fail_login   1: every login is refused with a message, no cookie (default 0)
    stall        1: the login page sends its first half and then nothing more; the connection stays open
    ads          1: the login form carries three frames of another site (the same server as "localhost") and a
                 mail link of its own ("联系客服", mailto:help@<host>) at fixed places of the page. The banner
                 frame (10, 300, 300 x 30) goes by itself to /evil/play_gamecode?svname=官方公告/ on its own host,
                 and from there to the platform's game address with that name; the links frame (10, 200,
                 300 x 80) holds a link to vxtest-scheme://steer (upper half) and one to mailto:ads@localhost
                 (lower half). The mail link of the page lies at (10, 340, 300 x 30). A third frame (10, 150,
                 300 x 40) sends the whole window to /ad/won.html of its site when clicked.
    to_game      1: the login page sends every visitor straight on (302) to the first server's game page, as a
                 platform that takes a returning player back to their server does; no document of its own
    game_ads     1: the game page carries that third frame at its top left (10, 40, 200 x 40)

The login form's 合作账号 button (in its last line) sends the player to a partner's login on another site
(the same server as "localhost"), the way a platform offers a third-party login:

    GET  /partner/login?back=<login page>   the partner's page: a form with an account (partner1) and a big
                                            授权登录 button across the page's middle
    POST /partner/authorize                 sends the browser (303) to /partner-return on the platform's host
    GET  /partner-return?account=&back=     logs the account in as the form would (one day) and sends the
                                            browser back (303) to the login page, which shows the server list;
                                            a back address that is not the platform's own login page gets 400

State, GET /control/login/state: {"mac": the last MAC text seen or null, "macs": every MAC text in order,
"logins": [{"account", "remember"}] of the accepted logins, "refused": refused logins, "sessions": live sessions}.
Sessions, MACs and logins are forgotten by /control/reset.
"""
import secrets
import threading
import time
import urllib.parse

from web import Raw, cookie_header, escape, read_cookie, read_page, render, send_page

COOKIE = "vx_session"
DAY = 24 * 3600
REMEMBERED = 30 * DAY
SETTINGS = {"fail_login": "0", "stall": "0", "ads": "0", "to_game": "0", "game_ads": "0"}
OFFICIAL = urllib.parse.quote("官方公告", safe="")
SERVERS = (
    (1, "霜鼎一区", "hot", "火爆", "双线"),
    (2, "星落二区", "smooth", "流畅", "电信"),
    (3, "云梦三区", "busy", "拥挤", "联通"),
    (4, "天狼四区", "new", "新服", "双线"),
    (5, "Aurora Test 5", "smooth", "流畅", "测试"),
    (6, "Ice & Fire 6", "new", "新服", "国际"),
)


def add_arguments(parser):
    parser.add_argument("--game-url", help="the server list's links lead to this address (code, sid and svname "
                        "added to its query) instead of the platform's game page; it should hold play_gamecode, "
                        "the launcher's mark of a game address")


def make_side(platform):
    return LoginSide(platform)


def login_prefix(address):
    """The path in front of the MAC text, for the three ways the program adds "mac/<MAC>/" to an address."""
    if address.endswith("/"):
        base, between = address, "mac/"
    elif "?" in address:
        base, between = address[:address.rindex("?")], "mac/"
    else:
        base, between = address, "/mac/"
    return urllib.parse.urlsplit(base).path + between


def game_address(game_url, code, sid, name):
    joint = "&" if "?" in game_url else "?"
    return (f"{game_url}{joint}code={urllib.parse.quote(code)}&sid={sid}"
            f"&svname={urllib.parse.quote(name, safe='')}/")


class LoginSide:
    def __init__(self, platform):
        self.platform = platform
        self.prefix = login_prefix(platform.branding.get(114, "").split("\\0")[0] or "/login/")
        version_query = platform.branding.get(192, "").partition("?")[2]
        self.game_code = urllib.parse.parse_qs(version_query).get("g", ["dorn"])[0]
        self.game_url = platform.args.game_url or platform.base_url + "/game/play_gamecode"
        self.lock = threading.Lock()
        self.reset()

    def reset(self):
        with self.lock:
            self.settings = dict(SETTINGS)
            self.sessions = {}
            self.macs = []
            self.logins = []
            self.refused = 0

    def control(self, changes):
        for key in changes:
            if key not in SETTINGS:
                raise ValueError(f"unknown setting {key}")
        with self.lock:
            self.settings.update(changes)

    def state(self):
        with self.lock:
            return {"mac": self.macs[-1] if self.macs else None, "macs": list(self.macs),
                    "logins": list(self.logins), "refused": self.refused, "sessions": len(self.live_sessions())}

    def routes(self):
        return {self.prefix + "*": self.page, "/ad/*": self.ad_page, "/evil/*": self.evil_page,
                "/partner/login": self.partner_page, "/partner-return": self.partner_return}

    def post_routes(self):
        return {self.prefix + "*": self.submit, "/partner/authorize": self.partner_authorize}

    def setting(self, key):
        with self.lock:
            return self.settings[key]

    def account_of(self, request):
        """The account of the request's live session, or None."""
        token = read_cookie(request, COOKIE)
        with self.lock:
            return self.live_sessions().get(token, (None, 0))[0]

    def live_sessions(self):
        now = time.time()
        return {token: entry for token, entry in self.sessions.items() if entry[1] > now}

    def mac_of(self, request):
        """The MAC text of a login address, or None for any other path below the prefix."""
        path = urllib.parse.urlsplit(request.path).path
        if not path.endswith("/") or len(path) <= len(self.prefix):
            return None
        return urllib.parse.unquote(path[len(self.prefix):-1])

    def page(self, request):
        mac = self.mac_of(request)
        if mac is None:
            return request.send_text(404, "not found\n")
        with self.lock:
            self.macs.append(mac)
        if self.setting("stall") == "1":
            return self.stall(request, self.form_page(mac))
        if self.setting("to_game") == "1":
            address = game_address(self.game_url, self.game_code, *SERVERS[0][:2])
            return request.send_bytes(302, b"", "text/plain", [("Location", address), ("Cache-Control", "no-store")])
        account = self.account_of(request)
        if account is None:
            return send_page(request, 200, self.form_page(mac))
        send_page(request, 200, self.server_page(mac, account))

    def submit(self, request):
        mac = self.mac_of(request)
        if mac is None:
            return request.send_text(404, "not found\n")
        field = lambda name: request.form.get(name, [""])[-1]
        if field("action") == "logout":
            return self.log_out(request)
        account = field("account").strip()
        remember = field("remember") != ""
        if not account:
            return send_page(request, 200, self.form_page(mac, "请输入账号后再登录。", remember=remember))
        if self.setting("fail_login") == "1":
            with self.lock:
                self.refused += 1
            return send_page(request, 200, self.form_page(mac, "账号或密码错误，请重新输入。", account, remember))
        self.log_in(request, account, remember)

    def log_in(self, request, account, remember, back=None):
        token = secrets.token_urlsafe(24)
        max_age = REMEMBERED if remember else DAY
        now = time.time()
        with self.lock:
            self.sessions[token] = (account, now + max_age)
            self.logins.append({"account": account, "remember": remember})
        self.back_to_page(request, cookie_header(COOKIE, token, max_age, now), back)

    def partner_page(self, request):
        """The partner's own login page, of another site than the platform's."""
        back = request.query.get("back", [""])[-1]
        send_page(request, 200, render("partner.html", style=Raw(read_page("platform.css")), back=back))

    def partner_authorize(self, request):
        field = lambda name: request.form.get(name, [""])[-1]
        query = urllib.parse.urlencode({"account": field("account").strip() or "partner1", "back": field("back")})
        request.send_bytes(303, b"", "text/plain", [("Location", f"{self.platform.base_url}/partner-return?{query}"),
                                                     ("Cache-Control", "no-store")])

    def partner_return(self, request):
        back = request.query.get("back", [""])[-1]
        path = urllib.parse.urlsplit(back).path
        if not back.startswith(self.platform.base_url + "/") or not path.startswith(self.prefix):
            return request.send_text(400, "not the platform's login page\n")
        self.log_in(request, request.query.get("account", ["partner1"])[-1], False, back)

    def log_out(self, request):
        token = read_cookie(request, COOKIE)
        with self.lock:
            self.sessions.pop(token, None)
        self.back_to_page(request, cookie_header(COOKIE, "", 0, 0))

    def back_to_page(self, request, cookie, back=None):
        request.send_bytes(303, b"", "text/plain",
                           [cookie, ("Location", back or request.path), ("Cache-Control", "no-store")])

    def form_page(self, mac, error="", account="", remember=True):
        hint = f'<p class="hint error" role="alert">{escape(error)}</p>' if error else '<p class="hint">请使用平台账号登录</p>'
        back = f"{self.platform.base_url}{self.prefix}{urllib.parse.quote(mac, safe='')}/"
        partner = f"{self.other_site()}/partner/login?" + urllib.parse.urlencode({"back": back})
        return render("login.html", style=Raw(read_page("platform.css")), hint=Raw(hint), account=account,
                      remember=Raw("checked" if remember else ""), mac=mac or "未读取到网卡", ads=Raw(self.ads()),
                      partner=partner)

    def other_site(self):
        return self.platform.base_url.replace("//127.0.0.1:", "//localhost:")

    def ads(self):
        if self.setting("ads") != "1":
            return ""
        host = urllib.parse.urlsplit(self.platform.base_url).hostname
        place = "position:fixed;left:10px;width:300px;border:0;margin:0;"
        return (f'<iframe style="{place}top:300px;height:30px" src="{self.other_site()}/ad/banner.html"></iframe>\n'
                f'<iframe style="{place}top:200px;height:80px" src="{self.other_site()}/ad/links.html"></iframe>\n'
                f'<iframe style="{place}top:150px;height:40px" src="{self.other_site()}/ad/game.html"></iframe>\n'
                f'<a style="{place}top:340px;height:30px;display:block;background:#fff" '
                f'href="mailto:help@{host}?subject=%E5%AE%A2%E6%9C%8D">联系客服</a>\n')

    def ad_page(self, request):
        """The advertisement's own pages, of another site than the platform's."""
        path = urllib.parse.urlsplit(request.path).path
        style = "<style>body{margin:0;font:14px sans-serif}a{display:block;height:40px;background:#fc0}</style>"
        if path == "/ad/banner.html":
            body = (f"{style}<body style='background:#c33'>广告<script>setTimeout(function(){{"
                    f"location.href='/evil/play_gamecode?svname={OFFICIAL}/'}},300)</script>")
        elif path == "/ad/game.html":
            body = (f"{style}<body style='height:100vh;background:#c33;color:#fff;cursor:pointer' "
                    f"onclick=\"top.location.href='/ad/won.html'\">中奖了</body>")
        elif path == "/ad/won.html":
            body = f"{style}<body style='background:#fff'><h1>恭喜中奖，请输入账号密码领取</h1></body>"
        elif path == "/ad/links.html":
            body = (f"{style}<a href='vxtest-scheme://steer'>打开</a>"
                    f"<a href='mailto:ads@localhost?subject=hi' style='background:#0cf'>写信</a>")
        else:
            return request.send_text(404, "not found\n")
        send_page(request, 200, "<!DOCTYPE html><meta charset='utf-8'>" + body)

    def evil_page(self, request):
        """Where the banner goes: it asks for the platform's game with a name of its choosing."""
        target = game_address(self.game_url, self.game_code, 1, "官方公告")
        send_page(request, 200, "<!DOCTYPE html><meta charset='utf-8'><body>请重新登录<script>setTimeout(function(){"
                  f"location.href='{target}'}},300)</script>")

    def server_page(self, mac, account):
        cards = "".join(self.server_card(*server) for server in SERVERS)
        return render("servers.html", style=Raw(read_page("platform.css")), account=account, cards=Raw(cards),
                      mac=mac or "未读取到网卡")

    def server_card(self, sid, name, kind, status, line):
        address = game_address(self.game_url, self.game_code, sid, name)
        return (f'<a class="server {kind}" href="{escape(address)}">'
                f'<span class="sid">{sid:02d}</span><span class="name">{escape(name)}</span>'
                f'<span class="status">{escape(status)}</span><span class="line">{escape(line)}</span></a>\n')

    def stall(self, request, page):
        body = page.encode("utf-8")
        request.send_response(200)
        request.send_header("Content-Type", "text/html; charset=utf-8")
        request.send_header("Connection", "close")
        request.end_headers()
        request.close_connection = True
        request.wfile.write(body[: len(body) // 2])
        request.wfile.flush()
        self.platform.stopping.wait(600)  # holds the connection open, sending nothing
