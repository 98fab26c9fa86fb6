"""The demo platform's login page, server list and game page, driven over HTTP as the launcher's browser would."""
import http.client
import socket
import sys
import time
import unittest
import urllib.parse
import zlib
from html.parser import HTMLParser

from demo_platform import MAC_PATH, TOOLS, Browser, DemoPlatform

sys.path.insert(0, str(TOOLS))
from login_side import login_prefix  # noqa: E402

PASSWORD = "pw-Kq7!zz-never-seen"


def launcher_server_name(address):
    """The server name as the launcher reads it: the whole address percent-decoded, then svname up to "/"."""
    text = urllib.parse.unquote_to_bytes(address).decode("utf-8")
    found = text.find("svname")
    return None if found < 0 else text[found + 7:].split("/", 1)[0]


class ServerCards(HTMLParser):
    """Collects (href, shown name) of the server list's links."""

    def __init__(self):
        super().__init__()
        self.cards = []
        self.in_name = False

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        if tag == "a" and "server" in attributes.get("class", "").split():
            self.cards.append([attributes["href"], ""])
        self.in_name = tag == "span" and attributes.get("class") == "name" and bool(self.cards)

    def handle_data(self, data):
        if self.in_name:
            self.cards[-1][1] += data

    def handle_endtag(self, tag):
        self.in_name = False


class LoginAndGameTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.platform = DemoPlatform()

    @classmethod
    def tearDownClass(cls):
        cls.platform.stop()

    def setUp(self):
        self.platform.control("reset")
        self.browser = Browser(self.platform)

    def server_cards(self):
        status, _, page = self.browser.get(MAC_PATH)
        self.assertEqual(status, 200)
        parser = ServerCards()
        parser.feed(page)
        return parser.cards

    def test_login_sets_a_cookie_with_an_expiry_and_leads_to_the_server_list(self):
        status, _, page = self.browser.get(MAC_PATH)
        self.assertEqual(status, 200)
        for text in ('name="account"', 'name="password"', 'name="remember"', "账号", "密码", "记住我", "登录"):
            self.assertIn(text, page)
        self.assertEqual(self.server_cards(), [])

        for remember, max_age in ((True, 30 * 86400), (False, 86400)):
            with self.subTest(remember=remember):
                direct = Browser(self.platform, follow_redirects=False)
                status, headers, _ = direct.log_in(remember=remember)
                self.assertEqual(status, 303)
                self.assertEqual(headers["Location"], MAC_PATH)
                cookie = headers["Set-Cookie"]
                self.assertRegex(cookie, r"^vx_session=[\w-]{20,};")
                for attribute in (f"Max-Age={max_age}", "Expires=", "Path=/", "HttpOnly", "SameSite=Lax"):
                    self.assertIn(attribute, cookie)
                [stored] = list(direct.cookies)
                self.assertFalse(stored.discard, "a cookie without an expiry would not reach the game process")
                self.assertAlmostEqual(stored.expires, time.time() + max_age, delta=60)

        status, _, page = self.browser.log_in(account="霜之<旅人>")
        self.assertEqual(status, 200)
        self.assertIn("霜之&lt;旅人&gt;", page)
        self.assertGreaterEqual(len(self.server_cards()), 4)
        self.assertEqual(self.platform.state("login")["logins"][-1], {"account": "霜之<旅人>", "remember": True})

    def test_server_links_carry_the_game_marker_and_the_escaped_name(self):
        self.browser.log_in()
        cards = self.server_cards()
        self.assertGreaterEqual(len(cards), 4)
        names = [name for _, name in cards]
        self.assertTrue(any(not name.isascii() for name in names), names)
        self.assertTrue(any(" " in name and name.isascii() for name in names), names)
        for href, name in cards:
            with self.subTest(name=name):
                self.assertTrue(href.startswith(self.platform.base_url + "/"), href)
                self.assertIn("play_gamecode", href)
                self.assertTrue(href.endswith("svname=" + urllib.parse.quote(name, safe="") + "/"), href)
                self.assertTrue(href.isascii() and " " not in href, href)
                self.assertEqual(launcher_server_name(href), name)
                status, _, page = self.browser.get(href[len(self.platform.base_url):])
                self.assertEqual(status, 200)
                self.assertIn(f'data-server="{name.replace("&", "&amp;")}"', page)

    def test_server_links_can_lead_to_another_game_address(self):
        for game_url, joint in (("http://127.0.0.1:9/index.html?play_gamecode&tag=t1", "&"),
                                ("http://127.0.0.1:9/play_gamecode", "?")):
            with self.subTest(game_url=game_url):
                platform = DemoPlatform("--game-url", game_url)
                self.addCleanup(platform.stop)
                browser = Browser(platform)
                browser.log_in()
                status, _, page = browser.get(MAC_PATH)
                self.assertEqual(status, 200)
                parser = ServerCards()
                parser.feed(page)
                self.assertGreaterEqual(len(parser.cards), 4)
                for sid, (href, name) in enumerate(parser.cards, 1):
                    self.assertEqual(href, f"{game_url}{joint}code=dorn&sid={sid}&svname="
                                     + urllib.parse.quote(name, safe="") + "/")
                    self.assertEqual(launcher_server_name(href), name)

    def test_login_address_takes_any_mac_text(self):
        cases = [
            ("/login/mac/00-1A-2B-3C-4D-5E/", 200, "00-1A-2B-3C-4D-5E"),
            ("/login/mac//", 200, ""),
            ("/login/mac/%3Cscript%3E/", 200, "<script>"),
            ("/login/mac/00-1A", 404, None),
            ("/login/", 404, None),
        ]
        for path, expected_status, mac in cases:
            with self.subTest(path=path):
                status, _, page = self.browser.get(path)
                self.assertEqual(status, expected_status)
                if mac is not None:
                    self.assertEqual(self.platform.state("login")["mac"], mac)
                    self.assertFalse("<script>" in page, "the MAC text reached the page unescaped")
        self.assertEqual(self.platform.state("login")["macs"], ["00-1A-2B-3C-4D-5E", "", "<script>"])

    def test_login_address_forms_of_the_branding(self):
        cases = [
            ("http://127.0.0.1:47810/login/", "/login/mac/"),
            ("http://127.0.0.1:47810/login?from=launcher", "/loginmac/"),
            ("http://127.0.0.1:47810/login", "/login/mac/"),
            ("http://127.0.0.1:47810/", "/mac/"),
        ]
        for address, prefix in cases:
            with self.subTest(address=address):
                self.assertEqual(login_prefix(address), prefix)

    def test_refused_logins_show_the_form_again_without_a_cookie(self):
        status, headers, page = self.browser.log_in(account="   ", password=PASSWORD)
        self.assertEqual(status, 200)
        self.assertIsNone(headers["Set-Cookie"])
        self.assertIn("请输入账号", page)
        self.assertIn('name="account"', page)

        self.platform.control("login?fail_login=1")
        status, headers, page = self.browser.log_in(account="旅人", password=PASSWORD)
        self.assertEqual(status, 200)
        self.assertIsNone(headers["Set-Cookie"])
        self.assertIn("账号或密码错误", page)
        self.assertIn('value="旅人"', page)
        self.assertEqual(self.platform.state("login")["refused"], 1)
        self.assertEqual(list(self.browser.cookies), [])

    def test_the_password_is_never_logged_or_shown(self):
        shown = [self.browser.log_in(account="", password=PASSWORD)[2]]
        self.platform.control("login?fail_login=1")
        shown.append(self.browser.log_in(password=PASSWORD)[2])
        self.platform.control("reset")
        shown.append(self.browser.log_in(password=PASSWORD)[2])
        shown += [self.platform.control("requests"), self.platform.control("login/state"), self.platform.log_text()]
        self.assertIn("POST " + MAC_PATH, shown[3])
        for text in shown:
            self.assertNotIn(PASSWORD, text)
            self.assertNotIn(urllib.parse.quote(PASSWORD), text)

    def test_game_page_needs_a_live_session(self):
        self.browser.log_in()
        href = self.server_cards()[0][0]
        game_path = href[len(self.platform.base_url):]

        stranger = Browser(self.platform)
        status, _, page = stranger.get(game_path)
        self.assertEqual(status, 403)
        self.assertIn("未登录", page)
        self.assertIn("not logged in", page)
        status, _, _ = stranger.get(game_path, headers={"Cookie": "vx_session=made-up"})
        self.assertEqual(status, 403)

        status, headers, page = self.browser.get(game_path)
        self.assertEqual(status, 200)
        self.assertEqual(headers["Cache-Control"], "no-store")
        for reference in ('src="/game/assets/game.js"', 'src="/game/assets/sprite.png"', "<canvas"):
            self.assertIn(reference, page)

        self.browser.post(MAC_PATH, {"action": "logout"})
        self.assertEqual(self.browser.get(game_path)[0], 403)
        self.assertEqual(self.server_cards(), [])
        state = self.platform.state("game")
        self.assertEqual((state["pages"], state["refused"]), (1, 3))

    def test_game_assets_are_cacheable_and_revalidate(self):
        for path, kind in (("/game/assets/game.js", "text/javascript"), ("/game/assets/sprite.png", "image/png")):
            with self.subTest(path=path):
                status, headers, body = self.browser.request(path)
                self.assertEqual(status, 200)
                self.assertTrue(headers["Content-Type"].startswith(kind))
                self.assertIn("max-age=3600", headers["Cache-Control"])
                etag = headers["ETag"]
                self.assertRegex(etag, r'^"[0-9a-f]+"$')
                status, headers, body_again = self.browser.request(path, headers={"If-None-Match": etag})
                self.assertEqual((status, body_again, headers["ETag"]), (304, b"", etag))
                status, _, _ = self.browser.request(path, headers={"If-None-Match": '"other"'})
                self.assertEqual(status, 200)
                if kind == "image/png":
                    self.assertPngDecodes(body)
        fetched = [(asset["path"][-6:], asset["status"]) for asset in self.platform.state("game")["assets"]]
        self.assertEqual(fetched, [("ame.js", 200), ("ame.js", 304), ("ame.js", 200),
                                   ("te.png", 200), ("te.png", 304), ("te.png", 200)])

    def assertPngDecodes(self, body):
        self.assertEqual(body[:8], b"\x89PNG\r\n\x1a\n")
        width, height = int.from_bytes(body[16:20], "big"), int.from_bytes(body[20:24], "big")
        data, position = b"", 8
        while position < len(body):
            length = int.from_bytes(body[position:position + 4], "big")
            if body[position + 4:position + 8] == b"IDAT":
                data += body[position + 8:position + 8 + length]
            position += 12 + length
        self.assertEqual(len(zlib.decompress(data)), height * (1 + width * 4))

    def test_beacons_are_recorded_until_reset(self):
        for query in ("event=load&w=1000&h=640&best=0&visits=1&server=%E9%9C%9C", "event=keydown&key=ArrowLeft&code=ArrowLeft",
                      "event=keydown&key=+&code=Space"):
            status, headers, _ = self.browser.request("/game/beacon?" + query)
            self.assertEqual((status, headers["Cache-Control"]), (204, "no-store"))
        beacons = self.platform.state("game")["beacons"]
        self.assertEqual(beacons[0]["server"], "霜")
        self.assertEqual([(b["event"], b.get("key")) for b in beacons],
                         [("load", None), ("keydown", "ArrowLeft"), ("keydown", " ")])
        self.assertIn("/game/beacon?event=keydown&key=ArrowLeft&code=ArrowLeft\t", self.platform.control("requests"))
        self.platform.control("reset")
        self.assertEqual(self.platform.state("game")["beacons"], [])

    def test_stalled_login_page_never_finishes(self):
        self.platform.control("login?stall=1")
        connection = http.client.HTTPConnection(urllib.parse.urlsplit(self.platform.base_url).netloc, timeout=1)
        connection.request("GET", MAC_PATH)
        answer = connection.getresponse()
        self.assertEqual(answer.status, 200)
        self.assertTrue(answer.read1(65536).startswith(b"<!DOCTYPE html>"))
        with self.assertRaises(socket.timeout):
            answer.read()
        connection.close()

    def test_login_page_straight_to_the_game(self):
        self.platform.control("login?to_game=1")
        status, headers, _ = Browser(self.platform, follow_redirects=False).get(MAC_PATH)
        self.assertEqual(status, 302)
        self.assertEqual(urllib.parse.urlsplit(headers["Location"]).path, "/game/play_gamecode")
        self.assertIn("&sid=1&svname=%E9%9C%9C%E9%BC%8E%E4%B8%80%E5%8C%BA/", headers["Location"])

    def test_bad_requests_to_the_sides(self):
        cases = [
            ("POST", "/game/beacon", {"Content-Length": "0"}, 405),
            ("POST", MAC_PATH, {"Content-Length": str(65 * 1024)}, 413),
            ("POST", MAC_PATH, {"Content-Length": "lots"}, 413),
            ("GET", "/control/login?nonsense=1", {}, 400),
            ("GET", "/control/game/elsewhere", {}, 404),
        ]
        for method, path, headers, expected in cases:
            with self.subTest(method=method, path=path):
                connection = http.client.HTTPConnection(urllib.parse.urlsplit(self.platform.base_url).netloc,
                                                        timeout=10)
                connection.putrequest(method, path)
                for name, value in headers.items():
                    connection.putheader(name, value)
                connection.endheaders()
                self.assertEqual(connection.getresponse().status, expected)
                connection.close()


if __name__ == "__main__":
    unittest.main()
