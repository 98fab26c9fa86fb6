"""The player's road through the launcher against the demo platform: where things are on the login popup, the
main window and the tray menu, and the steps a player takes from the start to the game (the login form, an
account, a server card, the main window, the game drawn, the tray menu).

The GUI tests (game_road.GameRoadCase and the tests of their own rigs), tools/road.py and the benchmarks all
walk it with a LauncherRoad; each says which display it drives (Screen), how it reaches the demo platform
(its /control/ address) and which processes own the launcher's windows. Every step waits for what the player
would see before the next one: the field that takes the typing shows the focus, the server list shows its
cards."""
import json
import subprocess

from xdriver import Screenshot, run, visible_windows, geometry, wait_for

POPUP_SIZE = (705, 470)
SPLASH_SIZE = (1114, 723)
BOX_SIZE = (258, 112)  # the skinned message box
BOX_OK, BOX_CANCEL = (85, 84), (177, 84)
PAGE_TOP = 84  # the platform's page fills the popup below its header band

# Places on the popup (popup coordinates).
ACCOUNT_FIELD = (539, 205)
ACCOUNT_FIELD_EDGE = (539, 184)  # the field's top border: gold while the field has the keyboard focus
PASSWORD_FIELD_EDGE = (539, 236)  # the same for the password field below it
LOGIN_BUTTON = (507, 345)  # gold on the form; the server list has no button there
HOT_MARK = (47, 251)  # the red dot of the first server card, "火爆", once the cards have their places

# The tray menu opens at the pointer; its entries lie this far below it, their labels 125 to 20 pixels left
# of it.
TRAY_MENU = ("隐藏/显示", "清理缓存", "静音", "截图", "设置", "退出")
TRAY_MENU_ROWS = (29, 55, 80, 105, 130, 155)
TRAY_MENU_LEFT = 100  # where a click on an entry goes, left of the pointer


def server_card(number):
    """The middle of the server list's card `number` (three to a row), on the popup."""
    column, row = (number - 1) % 3, (number - 1) // 3
    return 130 + 221 * column, PAGE_TOP + 135 + 112 * row


FIRST_SERVER = server_card(1)


def is_gold(pixel):
    red, green, blue = pixel
    return red > 180 and 140 < green < 220 and blue < 150


def is_hot_red(pixel):
    red, green, blue = pixel
    return red > 220 and 100 < green < 180 and 90 < blue < 160


class Screen:
    """One X display, driven as a person would (xdotool) and read in pixels (ImageMagick's import): the one of
    `env`, or this process's own when None."""

    def __init__(self, env=None):
        self.env = env

    def run(self, *args):
        return run(*args, env=self.env)

    def windows(self, pid):
        return visible_windows(pid, env=self.env)

    def geometry(self, window):
        """x, y, width, height; None for a window that is gone."""
        try:
            return geometry(window, env=self.env)
        except subprocess.CalledProcessError:
            return None

    def viewable(self, window):
        result = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True, env=self.env)
        return result.returncode == 0 and "IsViewable" in result.stdout

    def work_area(self):
        values = self.run("xprop", "-root", "_NET_WORKAREA").split("=")[1].split(",")
        return tuple(int(v) for v in values[:4])

    def pixel(self, x, y):
        out = subprocess.run(["import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8", "rgb:-"],
                             check=True, capture_output=True, env=self.env).stdout
        return tuple(out[:3])

    def shot(self):
        return Screenshot(env=self.env)

    def move(self, x, y):
        self.run("xdotool", "mousemove", "--sync", str(x), str(y))

    def click(self, x, y, button=1):
        self.move(x, y)
        self.run("xdotool", "click", str(button))

    def type(self, text):
        self.run("xdotool", "type", "--delay", "30", text)

    def key(self, *names):
        self.run("xdotool", "key", "--delay", "30", *names)


class LauncherRoad:
    """One launcher on the road. `control(what)` answers the demo platform's /control/`what`; `owners()` the
    processes whose windows are the launcher's (a launcher that hands over to another process has several);
    a wait that runs out raises `failure`. With `process` (a Popen), a launcher that ends while the road
    waits for its popup fails at once."""

    def __init__(self, screen, control, owners, process=None, failure=AssertionError, page_wait=30):
        self.screen, self.control, self.owners, self.process = screen, control, owners, process
        self.failure, self.page_wait = failure, page_wait

    def wait(self, predicate, what, timeout=None):
        try:
            return wait_for(predicate, timeout=timeout or self.page_wait, what=what)
        except AssertionError as error:
            if self.failure is AssertionError:
                raise
            raise self.failure(str(error)) from None

    # What the demo platform saw.
    def logins(self):
        return json.loads(self.control("login/state"))["logins"]

    def requests(self, prefix):
        return [line.split("\t")[0] for line in self.control("requests").splitlines() if line.startswith(prefix)]

    def beacons(self, event):
        return [b for b in json.loads(self.control("game/state"))["beacons"] if b.get("event") == event]

    # Windows.
    def windows(self, test):
        """The launcher's visible windows whose geometry passes `test`, with their geometry."""
        found = []
        for pid in self.owners():
            for window in self.screen.windows(pid):
                place = self.screen.geometry(window)
                if place and test(place):
                    found.append((window, place))
        return found

    def popup(self):
        def find():
            if self.process is not None and self.process.poll() is not None:
                raise self.failure(f"the launcher ended with code {self.process.returncode} instead of showing "
                                   "the login popup")
            return next((window for window, _ in self.windows(lambda g: g[2:] == POPUP_SIZE)), None)
        return self.wait(find, "the login popup")

    def on_popup(self, x, y):
        place = self.screen.geometry(self.popup())
        if place is None:
            raise self.failure("the login popup went away")
        return place[0] + x, place[1] + y

    def popup_pixel(self, x, y):
        return self.screen.pixel(*self.on_popup(x, y))

    # The login.
    def form_shown(self):
        return is_gold(self.popup_pixel(*LOGIN_BUTTON))

    def server_list_shown(self):
        return is_hot_red(self.popup_pixel(*HOT_MARK))

    def wait_for_form(self):
        self.wait(self.form_shown, "the login form")

    def wait_for_server_list(self):
        self.wait(self.server_list_shown, "the server list")

    def fill_in(self, account, password=None):
        """Types the account (and the password) into the form on screen. Keys typed before the field has the
        focus go nowhere, so the typing starts once its border turns gold; Tab moves on to the password, since
        the browser hands typed keys to the page one after the other and a click could overtake those still
        on their way."""
        self.wait_for_form()
        self.screen.click(*self.on_popup(*ACCOUNT_FIELD))
        self.wait(lambda: is_gold(self.popup_pixel(*ACCOUNT_FIELD_EDGE)), "the account field's focus")
        self.screen.type(account)
        if password is not None:
            self.screen.key("Tab")
            self.screen.type(password)

    def submit(self):
        """Return on the filled-in form: one more login at the platform, then the server list."""
        before = len(self.logins())
        self.screen.key("Return")
        self.wait(lambda: len(self.logins()) > before, "the login")
        self.wait_for_server_list()

    def log_in(self, account, password=None):
        self.fill_in(account, password)
        self.submit()

    # The server and the game.
    def click_server(self, number=1):
        self.screen.click(*self.on_popup(*server_card(number)))

    def pick_server(self, number=1):
        """Clicks a server card on the list on screen; answers the game page's load beacon."""
        self.wait_for_server_list()
        loads = len(self.beacons("load"))
        self.click_server(number)
        return self.wait(lambda: self.beacons("load")[loads:], "the game page", timeout=max(40, self.page_wait))[-1]

    def main_window(self, maximised=True):
        """The main window (wider than the popup, not the splash), on screen; maximised on the work area."""
        main = self.wait(lambda: next((w for w, g in self.windows(lambda g: g[2] > POPUP_SIZE[0] and
                                                                      g[2:] != SPLASH_SIZE)), None),
                         "the main window")
        self.wait(lambda: self.screen.viewable(main), "the main window on screen")
        if maximised:
            self.wait(lambda: self.screen.geometry(main) == self.screen.work_area(), "the main window maximised")
        return main

    def wait_for_game_drawn(self, main):
        """The game's first frames below the title strip: the page's dark background comes first, the game's
        sky and mountains are brighter."""
        x, y, w, h = self.screen.geometry(main)
        self.wait(lambda: self.screen.shot().brightness(x, y + 30, w, h - 30) > 32, "the game drawn in the main window")

    # The tray.
    def tray_icon(self):
        """The XEmbed tray icon (an open menu has a small helper window of its own, off the screen)."""
        return self.wait(lambda: next((w for w, g in self.windows(lambda g: g[2] <= 32 and g[0] >= 0)), None),
                         "the tray icon", timeout=10)

    def tray_centre(self):
        x, y, w, h = self.screen.geometry(self.tray_icon())
        return x + w // 2, y + h // 2

    def tray_menu_darkness(self):
        """How dark the darkest pixel of each of the open tray menu's labels is (0 to 765), by label; None while
        no menu is drawn there (its light background not behind all the labels)."""
        cx, cy = self.tray_centre()
        shot = self.screen.shot()
        rows = [sorted(sum(shot.pixel(px, py)) for px in range(cx - 125, cx - 20)
                       for py in range(cy + row - 6, cy + row + 6)) for row in TRAY_MENU_ROWS]
        if not all(row[len(row) // 2] > 700 for row in rows):
            return None
        return {label: 765 - row[0] for label, row in zip(TRAY_MENU, rows)}

    def click_tray(self, button):
        self.screen.click(*self.tray_centre(), button=button)

    def tray_menu_window(self):
        """The open tray menu's window (the one under its middle entry), or None."""
        cx, cy = self.tray_centre()
        x, y = cx - TRAY_MENU_LEFT, cy + TRAY_MENU_ROWS[1]
        return next((w for w, g in self.windows(lambda g: 32 < g[2] < POPUP_SIZE[0] and g[0] <= x < g[0] + g[2]
                                                and g[1] <= y < g[1] + g[3])), None)

    def open_tray_menu(self):
        """A right click on the icon, then the menu's window on screen and the menu drawn; answers the labels'
        darkness."""
        self.click_tray(3)
        self.wait(self.tray_menu_window, "the tray menu", timeout=10)
        return self.wait(self.tray_menu_darkness, "the tray menu drawn", timeout=10)

    def close_tray_menu(self):
        self.screen.key("Escape")
        self.wait(lambda: not self.tray_menu_window(), "the tray menu closed", timeout=10)

    def tray_menu(self, label):
        """Picks the tray menu's entry of that label (one of TRAY_MENU)."""
        self.open_tray_menu()
        cx, cy = self.tray_centre()
        self.screen.click(cx - TRAY_MENU_LEFT, cy + TRAY_MENU_ROWS[TRAY_MENU.index(label)])


class Picture:
    """A picture of a whole screen as RGB bytes, with xdriver's Screenshot's reading of it."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    pixel = Screenshot.pixel
    region = Screenshot.region
    brightness = Screenshot.brightness


class DesktopScreen(Screen):
    """The X display of a Wayland desktop (its XWayland), driven through the desktop itself: windows and their
    places are read from the X server, but keys and the pointer come from the desktop's seat, as a person's do,
    and pictures from the desktop's screenshots (XWayland's root window holds no pixels). `seat` has click(x, y),
    type(text) and press(*names) with xdotool's key names; `picture()` answers (width, height, RGB bytes) of the
    whole screen."""

    def __init__(self, seat, picture):
        super().__init__()
        self.seat, self.picture = seat, picture

    def pixel(self, x, y):
        return self.shot().pixel(x, y)

    def shot(self):
        return Picture(*self.picture())

    def move(self, x, y):
        raise NotImplementedError("the desktop's seat moves the pointer as it clicks")

    def click(self, x, y, button=1):
        if button != 1:
            raise NotImplementedError("the desktop's seat clicks with the first button only")
        self.seat.click(x, y)

    def type(self, text):
        self.seat.type(text)

    def key(self, *names):
        self.seat.press(*names)
