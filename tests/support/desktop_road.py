"""The launcher on a desktop rig (tests/gnome, tests/plasma): the player's road of tests/gui/launcher_road.py from
the start to the game against the demo platform, walked with the desktop's own seat and screenshots, and what
the rigs look at on the main window afterwards: shown or hidden, in front with the focus, the window's maps and
unmaps as the X server reports them, full screen and back, the launcher's debug lines, and pictures for a
person to look at (into $VX_RIG_SHOTS when set; on a failure into the temporary folder)."""
import os
import subprocess
import sys
import tempfile
import threading

from game_road import GameRoadCase, net_wm_state, screen_size, work_area
from launcher_road import DesktopScreen
from rig_windows import HERE, active_x11_window, viewable
from xdriver import Program, geometry, run, wait_for

SLOW = 30  # seconds for a key to travel the desktop, its portal and the program on a busy machine
MARK = "_VX_RIG_MARK"
TITLE_STRIP = 30  # the main window's strip above the game


class MapEvents:
    """The MapNotify and UnmapNotify events of one X window, in order, from the moment it is made (xev; a
    property the rig sets on the window says that xev listens)."""

    def __init__(self, window):
        self.events, self.listening = [], threading.Event()
        self.process = subprocess.Popen(["xev", "-id", str(window), "-event", "structure", "-event", "property"],
                                        stdout=subprocess.PIPE, text=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        # A mark set before xev selected the window's events goes unseen: set again until one is seen.
        for _ in range(20):
            run("xprop", "-id", str(window), "-f", MARK, "8s", "-set", MARK, "1")
            if self.listening.wait(0.5) or self.process.poll() is not None:
                break
        if not self.listening.is_set():
            raise AssertionError("xev did not start listening to the main window")

    def _read(self):
        for line in self.process.stdout:
            if line.startswith("MapNotify"):
                self.events.append("map")
            elif line.startswith("UnmapNotify"):
                self.events.append("unmap")
            elif f"({MARK})" in line:
                self.listening.set()

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.reader.join(timeout=10)
        self.process.stdout.close()


def x11_window():
    """A window of another program on the X display (GTK on XWayland), which takes the focus as it appears."""
    window = Program(sys.executable, os.path.join(HERE, "native_window.py"), env=dict(os.environ, GDK_BACKEND="x11"))
    assert window.line() == "ready"
    return window


class DesktopRoadCase(GameRoadCase):
    """GameRoadCase on a desktop rig: the rig's setUp gives `seat` (click, type, press) and `picture()` (the
    desktop's screenshot as width, height and RGB bytes) before the road."""

    seat = None

    def picture(self):
        raise NotImplementedError

    def launch(self):
        super().launch()
        self.road.screen = DesktopScreen(self.seat, self.picture)
        self.road.page_wait = 60  # a whole desktop drawn in software beside the web views

    def to_the_game(self):
        """The launcher's start, the login, the first server, the main window maximised on the work area with
        the game drawn; from then on the main window's maps and unmaps are counted (`map_events`)."""
        try:
            self.road_to_the_game()
        except AssertionError:
            self.save_picture("failure", always=True)
            raise
        self.map_events = MapEvents(self.main)
        self.addCleanup(self.map_events.close)
        self.save_picture("game")

    def save_picture(self, name, always=False):
        folder = os.environ.get("VX_RIG_SHOTS") or (tempfile.gettempdir() if always else None)
        if not folder:
            return
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, f"{self.id().rsplit('.', 2)[-2]}-{name}.png")
        width, height, pixels = self.picture()
        subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-", path], input=pixels,
                       check=True)
        print(f"the screen ({name}): {path}", file=sys.stderr)

    # The launcher's debug lines, none taken off the queue.
    def launcher_lines(self, prefix):
        return [line for line in list(self.launcher.error_lines.queue) if line.startswith(prefix)]

    def assert_tray_held(self):
        """The launcher's item held by the desktop's watcher all along: registered once and never dropped. The
        XEmbed icon shows where the bus answers later than the icon waits for it (the machine busy with the
        game's first page), and goes once the item is held."""
        tray = self.launcher_lines("tray: ")
        xembed = [line for line in tray if line.startswith("tray: the XEmbed icon ")]
        self.assertIn(xembed, ([], ["tray: the XEmbed icon shown", "tray: the XEmbed icon hidden"]), tray)
        self.assertRegex("\n".join(line for line in tray if line not in xembed),
                         r"^tray: StatusNotifier item org\.kde\.StatusNotifierItem-\d+-1 registered$")

    def wait_for_lines(self, prefix, count):
        return wait_for(lambda: (lambda lines: lines if len(lines) >= count else None)(self.launcher_lines(prefix)),
                        timeout=SLOW, what=f"{count} debug lines starting with {prefix!r}")

    # The main window.
    def wait_main(self, predicate, what):
        try:
            wait_for(predicate, timeout=SLOW, what=what)
        except AssertionError:
            self.save_picture("failure", always=True)
            shown = "shown" if viewable(self.main) else "hidden"
            raise AssertionError(f"timed out waiting for {what}: the main window {self.main} is {shown}, the "
                                 f"focus is with {active_x11_window()}") from None

    def wait_hidden(self, what):
        self.wait_main(lambda: not viewable(self.main), what)

    def wait_in_front(self, what):
        self.wait_main(lambda: viewable(self.main) and active_x11_window() == self.main, what)

    def assert_full_screen_and_back(self, press):
        """The full-screen key, `press("F11")`, with the main window in front: the window covers the monitor
        (and says it is full screen), then the work area again."""
        self.wait_in_front("the main window in front with the focus")
        monitor, maximised = (0, 0, *screen_size()), work_area()
        self.assertNotEqual(monitor, maximised, "a desktop without a panel cannot tell the two apart")
        resized = len(self.game_sizes())
        press("F11")
        self.wait_main(lambda: geometry(self.main) == monitor, "the main window over the whole monitor")
        self.assertIn("_NET_WM_STATE_FULLSCREEN", net_wm_state(self.main))
        # The game is told the monitor's size last. (It may be told the window's old size first: the program
        # places the game as it asks for full screen, before the desktop has resized the window.)
        wait_for(lambda: self.game_sizes()[resized:][-1:] == [monitor[2:]], timeout=SLOW,
                 what="the game told the monitor's size")
        # And drawn down to the monitor's bottom edge (the picture lags the size: black there at first).
        width, height = monitor[2:]
        wait_for(lambda: self.road.screen.shot().brightness(0, height - 40, width, 40) > 16, timeout=SLOW,
                 what="the game drawn over the whole monitor")
        self.save_picture("full-screen")
        resized = len(self.game_sizes())
        press("F11")
        self.wait_main(lambda: geometry(self.main) == maximised, "the main window on the work area")
        self.assertNotIn("_NET_WM_STATE_FULLSCREEN", net_wm_state(self.main))
        below_strip = (maximised[2], maximised[3] - TITLE_STRIP)
        wait_for(lambda: self.game_sizes()[resized:][-1:] == [below_strip], timeout=SLOW,
                 what="the game below the title strip")

    def game_sizes(self):
        """The sizes the game page said it was given, in order."""
        return [(int(b["w"]), int(b["h"])) for b in self.beacons("resize")]
