"""The road from the launcher's start to the game, for the tests that need the game running: the launcher
against the demo platform on a real X server, a login, a server, then the main window and its game frame (the
steps of launcher_road.LauncherRoad); and what those tests read about windows and processes."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from launcher_road import BOX_CANCEL, BOX_OK, BOX_SIZE, POPUP_SIZE, LauncherRoad, Screen
from xdriver import Program, Screenshot, click, geometry, run, visible_windows, wait_for

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "demo-platform"))
from demo_platform import DemoPlatform, launcher_environment  # noqa: E402

LAUNCHER = os.environ["VX_LAUNCHER"]
TITLE_TEXT = (255, 243, 205)


def work_area():
    values = run("xprop", "-root", "_NET_WORKAREA").split("=")[1].split(",")
    x, y, w, h = (int(v) for v in values[:4])
    return x, y, w, h


def screen_size():
    info = run("xwininfo", "-root")
    return int(info.split("Width:")[1].split()[0]), int(info.split("Height:")[1].split()[0])


def is_mapped(window):
    return "IsViewable" in run("xwininfo", "-id", str(window))


def net_wm_state(window):
    return run("xprop", "-id", str(window), "_NET_WM_STATE")


def transient_for(window):
    text = run("xprop", "-id", str(window), "WM_TRANSIENT_FOR")
    return int(text.split("#")[1], 16) if "#" in text else None


def stacking():
    """The managed windows from bottom to top."""
    text = run("xprop", "-root", "_NET_CLIENT_LIST_STACKING").split("#", 1)[1]
    return [int(w, 16) for w in text.replace(",", " ").split()]


def active_window():
    text = run("xprop", "-root", "_NET_ACTIVE_WINDOW")
    return int(text.split("#")[1].split(",")[0], 16) if "#" in text else None


def wm_state(window):
    return run("xprop", "-id", str(window), "WM_STATE")


def window_name(window):
    return run("xdotool", "getwindowname", str(window)).rstrip("\n")


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().split(")")[1].split()[0] != "Z"


def children(pid):
    result = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True)
    return [int(p) for p in result.stdout.split()]


def child_names(pid):
    names = []
    for child in children(pid):
        try:
            with open(f"/proc/{child}/comm") as comm:
                names.append(comm.read().strip())
        except FileNotFoundError:
            pass  # ended meanwhile
    return names


def parents():
    table = {}
    for entry in os.listdir("/proc"):
        try:
            table[int(entry)] = int(re.search(r"PPid:\s+(\d+)", Path(f"/proc/{entry}/status").read_text()).group(1))
        except (ValueError, OSError, AttributeError):
            pass
    return table


def descendants(pid):
    table, found, frontier = parents(), [], [pid]
    while frontier:
        above = frontier.pop()
        below = [child for child, parent in table.items() if parent == above]
        found += below
        frontier += below
    return found


def executable(pid):
    try:
        return os.readlink(f"/proc/{pid}/exe")
    except OSError:
        return ""


def web_processes(pid):
    """The browser engine's page processes below `pid` (through bubblewrap's own processes where it runs)."""
    return [p for p in descendants(pid) if executable(p).endswith("/WebKitWebProcess")]


class GameRoadCase(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="vx-main-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        branding = os.path.join(self.home, "branding.txt")
        self.platform = DemoPlatform("--branding-out", branding, "--quiet")
        self.addCleanup(self.platform.stop)
        self.env = launcher_environment(self.home, branding)
        self.pids = []
        self.addCleanup(self.kill_all)

    def kill_all(self):
        for pid in self.pids:
            for child in children(pid):
                os.kill(child, signal.SIGKILL)
            if alive(pid):
                os.kill(pid, signal.SIGKILL)
        self.launcher.close()

    def status_notifier_bus(self):
        """A private session bus with a StatusNotifier watcher, for the launcher that the test starts next."""
        from sni import Bus  # needs GObject's Python binding, which not every test's interpreter has
        bus = Bus()
        self.addCleanup(bus.stop)
        watcher = bus.start_watcher(os.environ)
        self.addCleanup(watcher.close)
        self.env = bus.env(self.env)
        return bus

    # The road from start to game.
    def requests(self):
        return self.platform.control("requests").splitlines()

    def page_requests(self, prefix):
        return [line for line in self.requests() if line.split("\t")[0].startswith(prefix)]

    def popup(self):
        return self.road.popup()

    def start_and_play(self):
        try:
            self.road_to_the_game()
        except AssertionError:
            # What the screen showed goes next to the failure.
            shot = os.path.join(tempfile.gettempdir(), f"vx-{self.id().rsplit('.', 1)[-1]}.png")
            subprocess.run(["import", "-window", "root", shot], check=False)
            print(f"screen at the failure: {shot}", file=sys.stderr)
            print("\n".join(self.requests()), file=sys.stderr)
            raise

    def frame_process(self):
        """The game frame: the launcher's child that runs the program itself (WebKit's helpers are children too)."""
        for child in children(self.launcher.process.pid):
            try:
                with open(f"/proc/{child}/comm") as comm:
                    if comm.read().strip() == "diduda-vx":
                        return child
            except FileNotFoundError:
                pass  # ended meanwhile
        return None

    def road_to_the_game(self):
        self.log_in()
        self.pick_server()

    def launch(self):
        """Starts the launcher, as its desktop entry does, with the road it takes."""
        self.launcher = Program(LAUNCHER, "1", env=self.env, capture_stderr=True)
        self.pids.append(self.launcher.process.pid)
        self.road = LauncherRoad(Screen(), self.platform.control, lambda: [self.launcher.process.pid],
                                 process=self.launcher.process)

    def start_launcher(self):
        """Starts the launcher and waits for the login form on screen."""
        self.launch()
        self.popup()
        wait_for(lambda: self.page_requests("/login/mac/"), timeout=30, what="the login page")
        self.road.wait_for_form()

    def log_in(self):
        self.start_launcher()
        self.road.log_in("player1")

    def pick_server(self):
        self.road.pick_server()
        self.frame_pid = wait_for(lambda: self.frame_process(), what="the frame process")
        self.main = self.road.main_window()
        self.road.wait_for_game_drawn(self.main)

    def login_button_shown(self, shown):
        return self.road.form_shown() == shown

    def beacons(self, event):
        return [b for b in self.platform.state("game")["beacons"] if b["event"] == event]

    def load_beacons(self):
        return self.beacons("load")

    def wait_geometry(self, expected, what):
        try:
            wait_for(lambda: geometry(self.main) == expected, timeout=10, what=what)
        except AssertionError:
            self.fail(f"{what}: the window is at {geometry(self.main)}, not at {expected}")

    def maximised(self):
        return work_area()

    def normal(self):
        x, y, width, height = work_area()
        return x + (width - 1000) // 2, y + (height - 700) // 2, 1000, 700

    def title_button(self, from_right, y=15):
        x, top, width, _ = geometry(self.main)
        return x + width - from_right + 14, top + y

    def strip_has_server_name(self):
        x, y, _, _ = geometry(self.main)
        shot = Screenshot()
        near = 0
        for dx in range(208, 330):
            for dy in range(4, 26):
                pixel = shot.pixel(x + dx, y + dy)
                if all(abs(a - b) < 40 for a, b in zip(pixel, TITLE_TEXT)):
                    near += 1
        return near > 40

    def sized_windows(self, size):
        """The launcher's visible windows of that size."""
        def sized(window):
            try:
                return geometry(window)[2:] == size
            except subprocess.CalledProcessError:
                return False  # gone meanwhile
        return [w for w in visible_windows(self.launcher.process.pid) if sized(w)]

    def main_window(self):
        def wide(window):
            try:
                return geometry(window)[2] > POPUP_SIZE[0]
            except subprocess.CalledProcessError:
                return False  # gone meanwhile
        return next((w for w in visible_windows(self.launcher.process.pid) if wide(w)), None)

    def boxes(self, pid=None):
        def sized(window):
            try:
                return geometry(window)[2:] == BOX_SIZE
            except subprocess.CalledProcessError:
                return False  # gone meanwhile
        return [w for w in visible_windows(pid or self.launcher.process.pid) if sized(w)]

    def answer_box(self, ok):
        box = wait_for(lambda: next(iter(self.boxes()), None), what="the message box")
        x, y, _, _ = geometry(box)
        click(x + (BOX_OK if ok else BOX_CANCEL)[0], y + BOX_OK[1])

    def assert_box_owned_by(self, box, owner):
        """The box belongs to its owner: transient for it, modal, without a taskbar button, above it."""
        self.assertEqual(transient_for(box), owner)
        state = net_wm_state(box)
        self.assertIn("_NET_WM_STATE_MODAL", state)
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", state)
        wait_for(lambda: stacking().index(box) > stacking().index(owner), what="the box above its owner")

    def assert_box_alone(self, box):
        """The box stands on its own: no owner, a taskbar button of its own."""
        self.assertIsNone(transient_for(box))
        self.assertNotIn("_NET_WM_STATE_SKIP_TASKBAR", net_wm_state(box))

    def assert_box_in_front(self, box):
        """The box is owned by the main window, above it, and has the focus."""
        self.assert_box_owned_by(box, self.main)
        wait_for(lambda: active_window() == box, what="the box with the focus")

    def cleaning_ended(self):
        """Waits for the end of the cache cleaning whose folder line was read last: the main window lets the web
        data go once the cleaning is done (nothing else can use it in the middle of one)."""
        wait_for(lambda: self.debug_line("web data: let go"), timeout=30, what="the end of the cache cleaning")

    def debug_line(self, prefix):
        while True:
            try:
                line = self.launcher.error_line(timeout=0.1)
            except AssertionError:
                return None
            if line.startswith(prefix):
                return line
