"""The login window on a real X server against the demo platform: the splash and its popup, the platform's
login page inside the popup, logging in with real key presses, picking a server, a refused login, quitting,
and a platform session that outlives the program."""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from launcher_road import ACCOUNT_FIELD_EDGE, PASSWORD_FIELD_EDGE
from xdriver import Program, Screenshot, click, geometry, key, move, press, release, run, visible_windows, wait_for

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "demo-platform"))
from demo_platform import DemoPlatform  # noqa: E402

GALLERY = os.environ["VX_GALLERY"]
POPUP_BITMAP = os.environ["VX_POPUP_BITMAP"]

SPLASH_SIZE = (1114, 723)
POPUP_SIZE = (705, 470)
POPUP_OFFSET = (353, 194)
PAGE_TOP = 84  # the page fills the popup below its header band
PAGE_SIZE = (705, 470 - PAGE_TOP)
MINIMISE_BUTTON = (705 - 71 + 15, 30 + 13)
CLOSE_BUTTON = (705 - 87 + 15, 14)
CREST = (177, 462)  # an opaque pixel of the splash picture, left of the popup
PROMPT_SIZE = (258, 112)
PAGE_WAIT = 30  # seconds for the web view to start, load or submit a page

# Places on the demo platform's pages (tools/demo-platform/pages), in page coordinates.
ACCOUNT_FIELD = (530, 120)
PASSWORD_FIELD = (530, 172)
LOGIN_BUTTON = (507, 261)
FOCUS_EDGES = {ACCOUNT_FIELD: ACCOUNT_FIELD_EDGE, PASSWORD_FIELD: PASSWORD_FIELD_EDGE}  # on the popup
HINT = (361, 64, 330, 22)  # the line above the fields, where the page says why a login failed
AD_FRAME = (150, 170)  # the advertisement that sends the whole window to its own page on a click
PARTNER_BUTTON = (622, 316)  # 合作账号, in the form's last line
PARTNER_AUTHORIZE = (352, 250)  # the partner page's 授权登录


def server_card(sid):
    """The middle of the server list's card `sid` (three to a row)."""
    column, row = (sid - 1) % 3, (sid - 1) // 3
    return (130 + 221 * column, 135 + 112 * row)


def first_adapter_text():
    """The MAC text the program sends: the first non-loopback interface (by index) with a 6-byte address."""
    found = None
    for name in os.listdir("/sys/class/net"):
        folder = Path("/sys/class/net", name)
        try:
            if int((folder / "addr_len").read_text()) != 6 or int((folder / "flags").read_text(), 16) & 0x8:
                continue
            index, address = int((folder / "ifindex").read_text()), (folder / "address").read_text().strip()
        except (OSError, ValueError):
            continue
        if found is None or index < found[0]:
            found = (index, address.upper().replace(":", "-"))
    return found[1] if found else ""


def popup_background():
    """Rows PAGE_TOP.. of the popup's background bitmap (24-bit, bottom-up) as RGB bytes, PAGE_SIZE wide."""
    data = Path(POPUP_BITMAP).read_bytes()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(PAGE_TOP, PAGE_TOP + PAGE_SIZE[1]):
        start = offset + (height - 1 - y) * stride
        bgr = data[start:start + PAGE_SIZE[0] * 3]
        rows.append(bytes(b for i in range(0, len(bgr), 3) for b in (bgr[i + 2], bgr[i + 1], bgr[i])))
    return b"".join(rows)


def is_gold(pixel):
    r, g, b = pixel
    return r > 180 and 140 < g < 220 and b < 150 and r > b + 60


class Login:
    """The login window run by the gallery, and the places on it in screen coordinates."""

    def __init__(self, test, env):
        self.test = test
        self.program = Program(GALLERY, "login", env=env, capture_stderr=True)
        test.addCleanup(self.program.close)
        self.splash, self.popup = wait_for(self._windows, timeout=PAGE_WAIT, what="the splash and the popup")

    def _windows(self):
        by_size = {}
        for window in visible_windows(self.program.process.pid):
            try:
                by_size[geometry(window)[2:]] = window
            except subprocess.CalledProcessError:
                pass  # gone meanwhile
        if SPLASH_SIZE in by_size and POPUP_SIZE in by_size:
            return by_size[SPLASH_SIZE], by_size[POPUP_SIZE]
        return None

    def on_splash(self, x, y):
        left, top, _, _ = geometry(self.splash)
        return left + x, top + y

    def on_popup(self, x, y):
        left, top, _, _ = geometry(self.popup)
        return left + x, top + y

    def on_page(self, x, y):
        return self.on_popup(x, PAGE_TOP + y)

    def page(self):
        return Screenshot().region(*self.on_page(0, 0), *PAGE_SIZE)

    def page_pixel(self, x, y):
        return Screenshot().pixel(*self.on_page(x, y))

    def wait_for_form(self):
        wait_for(lambda: is_gold(self.page_pixel(*LOGIN_BUTTON)), timeout=PAGE_WAIT, what="the login form")

    def wait_for_server_list(self, background):
        wait_for(lambda: max(self.page_pixel(*LOGIN_BUTTON)) < 100 and self.page() != background,
                 timeout=PAGE_WAIT, what="the server list")

    def click_page(self, x, y):
        click(*self.on_page(x, y))

    def chosen(self):
        """The address the login ended with, once the program has ended."""
        line = self.program.line(timeout=30)
        self.test.assertEqual(self.program.process.wait(timeout=30), 0)
        self.test.assertTrue(line.startswith("login chose "), line)
        self.program.close()
        # Closing the windows and the browser with them leaves nothing behind that GLib complains about.
        complaints = [error for error in self.program.error_lines.queue if re.search(r"(CRITICAL|WARNING) \*\*", error)]
        self.test.assertEqual(complaints, [])
        return line[len("login chose "):]


class LoginWindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vx-login-")
        cls.branding = os.path.join(cls.folder, "branding.txt")
        # The version check finds nothing to do, so it never hands the login over to an update.
        cls.platform = DemoPlatform("--branding-out", cls.branding, "--set", "answer=0")
        cls.background = popup_background()

    @classmethod
    def tearDownClass(cls):
        cls.platform.stop()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def setUp(self):
        self.platform.control("reset")
        self.home = tempfile.mkdtemp(prefix="home-", dir=self.folder)
        self.env = {name: value for name, value in os.environ.items() if "proxy" not in name.lower()}
        self.env.update(HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, "data"),
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                        DIDUDA_VX_UNINSTALL_DIR=os.path.join(self.home, "machine"),
                        DIDUDA_VX_BRANDING=self.branding, WEBKIT_DISABLE_COMPOSITING_MODE="1")

    def brand_string(self, number):
        lines = Path(self.branding).read_text(encoding="utf-8").splitlines()
        return next(line.split("\t", 1)[1] for line in lines if line.startswith(f"{number}\t"))

    def game_address(self, sid, escaped_name):
        return f"{self.platform.base_url}/game/play_gamecode?code=dorn&sid={sid}&svname={escaped_name}/"

    def requests(self, pattern):
        return [line for line in self.platform.control("requests").splitlines() if re.match(pattern, line)]

    @staticmethod
    def shows_error(login):
        """Whether the line above the form's fields is written in the page's red."""
        hint = Screenshot().region(*login.on_page(*HINT[:2]), *HINT[2:])
        return any(r > 200 and r > g + 80 and r > b + 80 for r, g, b in zip(hint[0::3], hint[1::3], hint[2::3]))

    def type_into(self, login, field, *keys):
        """Clicks a field of the form and types once its border shows the focus: keys typed before the field
        has it go nowhere."""
        login.click_page(*field)
        self.type_once_focused(login, field, *keys)

    def type_next(self, login, field, *keys):
        """Moves on with Tab from the field just typed into: the browser hands keys to the page in order, where
        a click could overtake those still on their way (the account then lost its last letter)."""
        key("Tab")
        self.type_once_focused(login, field, *keys)

    @staticmethod
    def type_once_focused(login, field, *keys):
        edge_x, edge_y = FOCUS_EDGES[field]
        wait_for(lambda: is_gold(login.page_pixel(edge_x, edge_y - PAGE_TOP)), what="the field's focus")
        key(*keys)

    def test_splash_and_popup_show_the_login_page_and_move_and_minimise_together(self):
        desktop = Screenshot()
        # Every place a window of the popup's size takes on the screen, from before it is made.
        places = subprocess.Popen(["xev", "-root", "-event", "substructure"], stdout=subprocess.PIPE, text=True)
        self.addCleanup(places.kill)
        login = Login(self, self.env)
        area = [int(v) for v in re.findall(r"\d+", run("xprop", "-root", "_NET_WORKAREA"))[:4]]
        sx, sy, _, _ = geometry(login.splash)
        self.assertAlmostEqual(sx, area[0] + (area[2] - SPLASH_SIZE[0]) // 2, delta=1)
        self.assertAlmostEqual(sy, area[1] + (area[3] - SPLASH_SIZE[1]) // 2, delta=1)
        self.assertEqual(geometry(login.popup), (sx + POPUP_OFFSET[0], sy + POPUP_OFFSET[1], *POPUP_SIZE))
        # The splash carries the launcher's title and the taskbar button; the popup, owned by it, has none.
        self.assertEqual(run("xdotool", "getwindowname", str(login.splash)).strip(), self.brand_string(107))
        wait_for(lambda: "_NET_WM_STATE_SKIP_TASKBAR" in run("xprop", "-id", str(login.popup), "_NET_WM_STATE"),
                 what="the popup to stay off the taskbar")
        self.assertNotIn("_NET_WM_STATE_SKIP_TASKBAR", run("xprop", "-id", str(login.splash), "_NET_WM_STATE"))

        login.wait_for_form()
        self.assertEqual(self.platform.state("login")["macs"], [first_adapter_text()])
        # The popup (and the window manager's frame around it) went nowhere but beside the splash: not to the
        # screen's corner while the splash's frame was still being placed.
        places.terminate()
        seen = re.findall(r"ConfigureNotify.*\n.*\((-?\d+),(-?\d+)\), width 705, height 470", places.communicate()[0])
        self.assertEqual({(int(x), int(y)) for x, y in seen}, {(sx + POPUP_OFFSET[0], sy + POPUP_OFFSET[1])})
        shot = Screenshot()
        # The picture's transparent corner shows the desktop; the popup's key colour shows the splash.
        self.assertEqual(shot.pixel(sx + 2, sy + 2), desktop.pixel(sx + 2, sy + 2))
        popup_pixels = shot.region(sx + POPUP_OFFSET[0], sy + POPUP_OFFSET[1], *POPUP_SIZE)
        greens = [i for i in range(0, len(popup_pixels), 3) if popup_pixels[i:i + 3] == b"\x00\xff\x00"]
        self.assertEqual(greens, [], "key-coloured pixels of the popup are on screen")
        # The left part of the popup: the header band over the splash, and page content that no focus changes.
        left_part = (320, POPUP_SIZE[1])
        left_before = shot.region(sx + POPUP_OFFSET[0], sy + POPUP_OFFSET[1], *left_part)

        # Dragged by a visible pixel of the picture, the splash takes the popup along, which stays above it.
        move(sx + CREST[0], sy + CREST[1])
        press()
        for step in range(1, 11):
            move(sx + CREST[0] - 6 * step, sy + CREST[1] + 3 * step)
        release()
        wait_for(lambda: geometry(login.splash)[:2] == (sx - 60, sy + 30), what="the splash to move")
        wait_for(lambda: geometry(login.popup)[:2] == (sx - 60 + POPUP_OFFSET[0], sy + 30 + POPUP_OFFSET[1]),
                 what="the popup to follow")
        wait_for(lambda: Screenshot().region(*login.on_popup(0, 0), *left_part) == left_before,
                 what="the popup above the splash at its new place")

        # The popup's minimise button minimises both; restoring the splash brings both back.
        click(*login.on_popup(*MINIMISE_BUTTON))
        wait_for(lambda: visible_windows(login.program.process.pid) == [], what="both windows to go")
        self.assertIn("_NET_WM_STATE_HIDDEN", run("xprop", "-id", str(login.splash), "_NET_WM_STATE"))
        run("xdotool", "windowactivate", str(login.splash))
        wait_for(lambda: len(visible_windows(login.program.process.pid)) == 2, what="both windows back")
        self.assertEqual(geometry(login.popup)[:2], (sx - 60 + POPUP_OFFSET[0], sy + 30 + POPUP_OFFSET[1]))
        self.assertIsNone(login.program.process.poll())

    def test_typed_login_and_a_chosen_server_end_the_login_with_its_game_address(self):
        login = Login(self, self.env)
        login.wait_for_form()
        # Editing keys reach the page's fields once each; Space is held back by the popup, also in a field.
        self.type_into(login, ACCOUNT_FIELD, "x", "y", "ctrl+a", "f", "r", "o", "space", "s", "t",
                       "ctrl+a", "ctrl+c", "End", "ctrl+v")
        key("Tab", "p", "w", "Return")
        wait_for(lambda: self.platform.state("login")["logins"], timeout=PAGE_WAIT, what="the platform to see the login")
        self.assertEqual(self.platform.state("login")["logins"], [{"account": "frostfrost", "remember": True}])

        login.wait_for_server_list(self.background)
        login.click_page(*server_card(2))
        self.assertEqual(login.chosen(), self.game_address(2, "%E6%98%9F%E8%90%BD%E4%BA%8C%E5%8C%BA"))
        # The game address was only captured: the popup never loaded the game page.
        self.assertEqual(self.requests(r"(POST )?/game/"), [])
        self.assertEqual(len(self.requests(r"/getClientVersion\.php")), 1, "one version check per login")

    def test_the_platform_session_outlives_the_program(self):
        first = Login(self, self.env)
        first.wait_for_form()
        self.type_into(first, ACCOUNT_FIELD, "h", "e", "r", "o")
        self.type_next(first, PASSWORD_FIELD, "p", "w")
        click(*first.on_page(*LOGIN_BUTTON))
        first.wait_for_server_list(self.background)
        first.click_page(*server_card(1))
        self.assertEqual(first.chosen(), self.game_address(1, "%E9%9C%9C%E9%BC%8E%E4%B8%80%E5%8C%BA"))

        second = Login(self, self.env)
        second.wait_for_server_list(self.background)
        second.click_page(*server_card(6))
        self.assertEqual(second.chosen(), self.game_address(6, "Ice%20%26%20Fire%206"))
        self.assertEqual(len(self.platform.state("login")["logins"]), 1)

    def test_a_refused_login_keeps_the_login_open_with_the_pages_message(self):
        self.platform.control("login?fail_login=1")
        login = Login(self, self.env)
        login.wait_for_form()
        self.assertFalse(self.shows_error(login))
        self.type_into(login, ACCOUNT_FIELD, "h", "e", "r", "o")
        self.type_next(login, PASSWORD_FIELD, "w", "r", "o", "n", "g", "Return")
        wait_for(lambda: self.platform.state("login")["refused"] == 1, timeout=PAGE_WAIT, what="the refused login")
        wait_for(lambda: self.shows_error(login), timeout=PAGE_WAIT, what="the page's message")
        login.wait_for_form()
        self.assertEqual(len(visible_windows(login.program.process.pid)), 2)

        # The form keeps the account; the next password gets in.
        self.platform.control("login?fail_login=0")
        self.type_into(login, PASSWORD_FIELD, "p", "w", "Return")
        login.wait_for_server_list(self.background)
        self.assertEqual(self.platform.state("login")["logins"], [{"account": "hero", "remember": True}])
        login.click_page(*server_card(5))
        self.assertEqual(login.chosen(), self.game_address(5, "Aurora%20Test%205"))

    def test_the_page_stays_hidden_while_it_loads_and_quitting_asks_first(self):
        self.platform.control("login?stall=1")
        login = Login(self, self.env)
        wait_for(lambda: self.requests(r"/login/mac/"), timeout=PAGE_WAIT, what="the login page request")
        wait_for(lambda: login.page() == self.background, what="the popup's own background under the header")

        def prompt():
            windows = visible_windows(login.program.process.pid)
            found = [w for w in windows if geometry(w)[2:] == PROMPT_SIZE]
            return found and len(windows) == 3 and found[0]

        # Escape and Enter end nothing, on the popup or on the splash; the close button asks, Escape cancels.
        click(*login.on_page(300, 200))
        key("Escape", "Return")
        click(*login.on_splash(*CREST))
        key("Escape", "Return")
        click(*login.on_popup(*CLOSE_BUTTON))
        wait_for(prompt, what="the quit prompt")
        key("Escape")
        wait_for(lambda: len(visible_windows(login.program.process.pid)) == 2, what="the prompt to go")
        self.assertIsNone(login.program.process.poll())

        # Closing the splash from the window manager asks too; confirming ends the program without an address.
        click(*login.on_splash(*CREST))
        key("alt+F4")
        wait_for(prompt, what="the quit prompt")
        key("Return")
        self.assertEqual(login.program.process.wait(timeout=30), 0)
        self.assertEqual(login.program.rest(), [])


    def handlers(self):
        """Registers a program for vxtest-scheme: and mailto: addresses in the test's home; returns the file where
        it writes each address it is started with."""
        started = Path(self.home, "handler.log")
        program = Path(self.home, "handler.sh")
        program.write_text(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{started}"\n')
        program.chmod(0o755)
        applications = Path(self.env["XDG_DATA_HOME"], "applications")
        applications.mkdir(parents=True)
        (applications / "vx-handler.desktop").write_text(
            f"[Desktop Entry]\nType=Application\nName=handler\nExec={program} %u\n"
            "MimeType=x-scheme-handler/vxtest-scheme;x-scheme-handler/mailto;\n")
        Path(self.env["XDG_CONFIG_HOME"]).mkdir(parents=True)
        Path(self.env["XDG_CONFIG_HOME"], "mimeapps.list").write_text(
            "[Default Applications]\nx-scheme-handler/vxtest-scheme=vx-handler.desktop\n"
            "x-scheme-handler/mailto=vx-handler.desktop\n")
        return started

    def test_frames_of_another_site_steer_nothing_and_only_the_platforms_mail_link_goes_out_when_agreed(self):
        started = self.handlers()
        self.platform.control("login?ads=1")
        login = Login(self, dict(self.env, DIDUDA_VX_DEBUG="1"))
        login.wait_for_form()
        # The banner goes by itself to a game address on its own host, and from there to the platform's: both
        # take their ordinary course inside the banner, and the login goes on.
        wait_for(lambda: self.requests(r"/game/play_gamecode\?code=dorn&sid=1&svname=%E5%AE%98"), timeout=PAGE_WAIT,
                 what="the banner to reach the platform's game address")
        self.assertEqual(len(self.requests(r"/evil/play_gamecode")), 1)
        # A click on the other site's links hands nothing to the desktop.
        login.click_page(150, 210)
        login.click_page(150, 250)
        wait_for(lambda: sum("mail link refused" in line for line in login.program.error_lines.queue) == 1,
                 what="the other site's mail link to be refused")
        # The platform's own mail link asks first: Escape declines, Enter agrees.
        prompts = lambda: [w for w in visible_windows(login.program.process.pid) if geometry(w)[2:] == PROMPT_SIZE]
        login.click_page(150, 355)
        wait_for(prompts, what="the question before the mail program")
        key("Escape")
        wait_for(lambda: not prompts(), what="the question to go")
        login.click_page(150, 355)
        wait_for(prompts, what="the question before the mail program")
        key("Return")
        wait_for(started.exists, what="the mail program")
        time.sleep(1)
        self.assertEqual(started.read_text().splitlines(), ["mailto:help@127.0.0.1?subject=%E5%AE%A2%E6%9C%8D"])
        self.assertIsNone(login.program.process.poll(), "the login ended")
        lines = list(login.program.error_lines.queue)
        refusals = [line for line in lines if line.startswith("not the game (")]
        self.assertEqual(len(refusals), 2, refusals)
        self.assertIn("leads to localhost", refusals[0])
        self.assertIn("started by a document of localhost", refusals[1])
        self.assertEqual([line for line in lines if line.startswith("not for a web view, refused: ")],
                         ["not for a web view, refused: vxtest-scheme://steer"])
        self.assertEqual([line for line in lines if line.startswith("mail link")],
                         ["mail link refused (not a link of the page followed on a click): "
                          "mailto:ads@localhost?subject=hi",
                          "mail link declined by the player: mailto:help@127.0.0.1?subject=%E5%AE%A2%E6%9C%8D"])
        # Both questions named the recipient and the subject.
        self.assertEqual([line for line in lines if line.startswith("mail question: ")],
                         ["mail question: to help@127.0.0.1, subject 客服"] * 2)
        # The platform's own server list still starts the game.
        self.type_into(login, ACCOUNT_FIELD, "a")
        key("Return")
        login.wait_for_server_list(self.background)
        login.click_page(*server_card(3))
        self.assertEqual(login.chosen(), self.game_address(3, "%E4%BA%91%E6%A2%A6%E4%B8%89%E5%8C%BA"))

    def test_an_advertisement_moves_nothing_while_the_platform_sends_the_player_to_its_partner(self):
        self.platform.control("login?ads=1")
        login = Login(self, dict(self.env, DIDUDA_VX_DEBUG="1"))
        login.wait_for_form()
        refusals = lambda: [line for line in login.program.error_lines.queue if line.startswith("not for this window")]
        # The advertisement's frame sends the whole window to its own page on the player's click: the browser
        # lets it (the click was the player's), the login window does not.
        login.click_page(*AD_FRAME)
        wait_for(refusals, timeout=PAGE_WAIT, what="the advertisement's page refused")
        self.assertRegex(refusals()[0], r"^not for this window \(started by a document of localhost, neither of "
                                        r"127\.0\.0\.1 nor of the page on show\): http://localhost:\d+/ad/won\.html$")
        self.assertEqual(len(self.requests(r"/ad/won\.html")), 1)
        self.assertTrue(is_gold(login.page_pixel(*LOGIN_BUTTON)), "the login form left the window")
        # The platform's own page sends the player to its partner's login on another site; the partner's form
        # sends them back through its own server, logged in.
        login.click_page(*PARTNER_BUTTON)
        wait_for(lambda: is_gold(login.page_pixel(*PARTNER_AUTHORIZE)), timeout=PAGE_WAIT, what="the partner's page")
        subprocess.run(["import", "-window", "root", os.path.join(tempfile.gettempdir(), "vx-partner-login.png")])
        login.click_page(*PARTNER_AUTHORIZE)
        wait_for(lambda: self.platform.state("login")["logins"], timeout=PAGE_WAIT, what="the partner's login")
        self.assertEqual(self.platform.state("login")["logins"], [{"account": "partner1", "remember": False}])
        login.wait_for_server_list(self.background)
        login.click_page(*server_card(2))
        self.assertEqual(login.chosen(), self.game_address(2, "%E6%98%9F%E8%90%BD%E4%BA%8C%E5%8C%BA"))
        self.assertEqual(len(refusals()), 1, refusals())

    def test_a_version_service_too_slow_to_answer_neither_freezes_the_splash_nor_holds_the_page(self):
        # Five bytes of answer, one every 4 s: never a stall, but 20 s in all, past the check's deadline (15 s).
        self.platform.control("update?answer=00000&trickle_ms=4000")
        login = Login(self, self.env)
        wait_for(lambda: self.requests(r"/getClientVersion\.php"), timeout=PAGE_WAIT, what="the version check")
        asked = time.monotonic()

        def prompt():
            found = [w for w in visible_windows(login.program.process.pid) if geometry(w)[2:] == PROMPT_SIZE]
            return found and found[0]

        # While the check runs the windows answer: the close button asks at once, Escape takes the prompt away.
        click(*login.on_popup(*CLOSE_BUTTON))
        wait_for(prompt, timeout=5, what="the quit prompt while the version check runs")
        self.assertLess(time.monotonic() - asked, 12, "the prompt came only after the check")
        key("Escape")
        wait_for(lambda: not prompt(), what="the prompt to go")
        # Past the deadline the check has failed, and the login page shows as after any failed check.
        login.wait_for_form()
        self.assertGreater(time.monotonic() - asked, 14)
        log = Path(self.home, "data", "kelvogo", "dorn", "res", "update.log").read_bytes().decode("utf-16-le")
        self.assertIn("Timeout was reached: the request took longer than 15 seconds", log)
        self.assertIn("Server response check version msg:\r\n", log)
        self.assertIsNone(login.program.process.poll())
        login.program.close()

        # Quitting while the check runs ends the program at once, without an address.
        login = Login(self, self.env)
        wait_for(lambda: len(self.requests(r"/getClientVersion\.php")) == 2, timeout=PAGE_WAIT,
                 what="the second version check")
        # (A pointer already at the button would keep xdotool's --sync move waiting for a motion.)
        move(0, 0)
        asked = time.monotonic()
        click(*login.on_popup(*CLOSE_BUTTON))
        wait_for(prompt, timeout=5, what="the quit prompt while the version check runs")
        key("Return")
        self.assertEqual(login.program.process.wait(timeout=10), 0)
        self.assertLess(time.monotonic() - asked, 10, "the program waited for the check")
        self.assertEqual(login.program.rest(), [])

if __name__ == "__main__":
    unittest.main()
