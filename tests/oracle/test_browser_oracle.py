"""The game page in our frame against the same page in a bare WebKitGTK window.

One page of our own (page/, served with a recorder by recorder.py) records every event it gets, with its
values, in order. The same X input (xdotool) goes to the page in a bare window (vx_oracle_bare_window) and
in our game frame (the launcher against the demo platform, whose server list leads to the page), step by
step; each step's records in one must equal the other's. Sound goes to a PulseAudio server of the test with
a null sink, where the page's streams are counted and their mute state read. Where the frame must do more
than a bare window (full screen of the main window, the boss key, the save a page makes as the player
quits), that is checked on the frame alone.

Last, each session's page goes on to a page served cross-origin isolated (page/threads.html), where workers
pass values through shared memory. WebKitGTK has shared memory only where JavaScriptCore's option turns it
on, which the program does for its web processes; the bare window is given the same option
(JSC_useSharedArrayBuffer=1 in its environment), or it would have no SharedArrayBuffer on any page and the
comparison would only say so. With the option every page of the process has it, isolated or not, so the
pages that are not isolated are held to the bare window too, not to a browser's rule.

Both runs happen once, in setUpModule; each test then judges one behaviour from what was recorded. The
screenshots of each run are kept in a temporary folder that the output names.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from collections import Counter
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "gui"))
sys.path.insert(0, str(HERE.parent / "demo-platform"))
from demo_platform import DemoPlatform  # noqa: E402
from recorder import Recorder  # noqa: E402
from launcher_road import BOX_OK, BOX_SIZE, POPUP_SIZE, LauncherRoad, Screen  # noqa: E402
from xdriver import Program, Screenshot, click, geometry, key, run, visible_windows, wait_for  # noqa: E402

LAUNCHER = os.environ["VX_LAUNCHER"]
BARE_WINDOW = os.environ["VX_BARE_WINDOW"]
GI_PYTHON = os.environ.get("VX_GI_PYTHON", "/usr/bin/python3")  # a Python with GTK, for the clipboard owner
SHARED_MEMORY_OPTION = {"JSC_useSharedArrayBuffer": "1"}

STRIP_HEIGHT = 30  # the main window's title strip above the game
CLOSE_BUTTON_FROM_RIGHT = 28

# Places on the page, relative to its top left corner.
FOCUS_SPOT = (200, 150)
LEFT_SPOT = (300, 200)
RIGHT_SPOT = (420, 260)
DOUBLE_SPOT = (520, 320)
WHEEL_SPOT = (300, 200)
FIELD_SPOT = (100, 34)
LOCK_SPOT = (80, 130)  # the box that takes the pointer when clicked
MENU_SPOT = (80, 210)  # the box that leaves its right button to the browser's menu
LOCK_MOVES = ((40, 0), (0, 25))
TYPED_TEXT = "hello oracle"
PASTED_TEXT = "粘贴 paste \u2713"
PROMPT_TEXT = "oracle"
HOLD_SECONDS = 1.0

STEP_SECONDS = 8  # how long a step waits for the page's last expected record
KEY_SECONDS = 4  # the same for a key step, which the page answers in well under a second
QUIET_SECONDS = 0.4  # and then for the page to stay quiet, at most SETTLE_SECONDS in all
SETTLE_SECONDS = 2.0


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            return stat.read().rsplit(b")", 1)[1].split()[0] != b"Z"
    except FileNotFoundError:
        return False


def descendants(pid):
    """The process and every process below it."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                # Bytes: a process's name is cut at 15 bytes, in the middle of a character now and then.
                with open(f"/proc/{entry}/stat", "rb") as stat:
                    parents.setdefault(int(stat.read().rsplit(b")", 1)[1].split()[1]), []).append(int(entry))
            except (FileNotFoundError, ProcessLookupError):
                pass
    found, todo = set(), [pid]
    while todo:
        current = todo.pop()
        found.add(current)
        todo.extend(parents.get(current, []))
    return found


def self_told_pids(pids):
    """The processes' ids as they tell them to others: a process in a process namespace of its own (a page process
    in the sandbox) tells the sound server its id in there, the last one of its NSpid line."""
    told = set(pids)
    for pid in pids:
        try:
            with open(f"/proc/{pid}/status") as status:
                told.update(int(line.split()[-1]) for line in status if line.startswith("NSpid:"))
        except (FileNotFoundError, ProcessLookupError):
            pass
    return told


def settled(read, good, timeout):
    """read() once good(value) holds, or its value at the timeout: the tests judge what it was then."""
    deadline = time.monotonic() + timeout
    while True:
        value = read()
        if good(value) or time.monotonic() > deadline:
            return value
        time.sleep(0.2)  # the X server and the sound server are asked; neither tells of a change


def absolute_origin(window):
    """Where the window's own area starts on the screen (xdotool's geometry counts the frame around it)."""
    info = run("xwininfo", "-id", str(window))
    return (int(info.split("Absolute upper-left X:")[1].split()[0]),
            int(info.split("Absolute upper-left Y:")[1].split()[0]))


def screen_size():
    info = run("xwininfo", "-root")
    return int(info.split("Width:")[1].split()[0]), int(info.split("Height:")[1].split()[0])


def work_area():
    values = run("xprop", "-root", "_NET_WORKAREA").split("=")[1].split(",")
    return tuple(int(v) for v in values[:4])


def net_wm_state(window):
    return run("xprop", "-id", str(window), "_NET_WM_STATE")


def is_viewable(window):
    return "IsViewable" in run("xwininfo", "-id", str(window))


def popups():
    """The override-redirect windows on screen: menus, whoever shows them."""
    found = set()
    for line in run("xwininfo", "-root", "-children").splitlines():
        window = line.strip().split(" ", 1)[0]
        if not window.startswith("0x"):
            continue
        try:
            info = run("xwininfo", "-id", window)
        except subprocess.CalledProcessError:
            continue  # gone meanwhile
        if "Override Redirect State: yes" in info and "IsViewable" in info:
            found.add(window)
    return found


def read_cmdline(pid):
    try:
        return Path(f"/proc/{pid}/cmdline").read_bytes()
    except (FileNotFoundError, ProcessLookupError):
        return b""


def environment_of(pid):
    try:
        entries = Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
    except (FileNotFoundError, ProcessLookupError, PermissionError):
        return {}
    return dict(e.decode(errors="replace").split("=", 1) for e in entries if b"=" in e)


def in_sandbox(pid):
    """Whether the process runs in a process namespace other than this test's (the pages' sandbox)."""
    try:
        return os.readlink(f"/proc/{pid}/ns/pid") != os.readlink("/proc/self/ns/pid")
    except (FileNotFoundError, ProcessLookupError, PermissionError):
        return None


class ClipboardOwner:
    """A program of the desktop that holds the clipboard with a text, while the `with` block runs."""

    def __init__(self, text):
        self.text = text

    def __enter__(self):
        self.process = subprocess.Popen([GI_PYTHON, str(HERE / "clipboard_owner.py"), self.text],
                                        stdout=subprocess.PIPE, text=True)
        said = self.process.stdout.readline().strip()
        if said != "owned":
            self.__exit__()
            raise AssertionError(f"the clipboard owner did not take the clipboard (it said {said!r})")
        return self

    def __exit__(self, *exception):
        self.process.kill()
        self.process.wait(10)


class SoundServer:
    """A PulseAudio server of the test's own with one null sink; started as root it needs no system mode."""

    def __init__(self, folder):
        self.folder = Path(folder)
        (self.folder / "runtime").mkdir(parents=True, exist_ok=True)
        self.socket = self.folder / "native"
        self.log = open(self.folder / "pulseaudio.log", "w")
        environment = dict(os.environ, HOME=str(self.folder), XDG_RUNTIME_DIR=str(self.folder / "runtime"),
                           PULSE_RUNTIME_PATH=str(self.folder / "runtime" / "pulse"))
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes", "--use-pid-file=no",
             "--log-target=stderr", "-L", f"module-native-protocol-unix socket={self.socket} auth-anonymous=1",
             "-L", "module-null-sink sink_name=oracle"],
            env=environment, stdout=self.log, stderr=subprocess.STDOUT)
        wait_for(lambda: self.pactl("info").returncode == 0 or self.process.poll() is not None, timeout=20,
                 interval=0.1, what="the sound server")
        if self.process.poll() is not None:
            raise RuntimeError("the sound server did not start: " + (self.folder / "pulseaudio.log").read_text())

    def env(self):
        return {"PULSE_SERVER": f"unix:{self.socket}"}

    def pactl(self, *args):
        return subprocess.run(["pactl", *args], capture_output=True, text=True,
                              env=dict(os.environ, LC_ALL="C", **self.env()))

    def sink_inputs(self):
        """Every playing stream: {"index", "mute", "pid", "binary", "role"}."""
        streams = []
        for line in self.pactl("list", "sink-inputs").stdout.splitlines():
            line = line.strip()
            if line.startswith("Sink Input #"):
                streams.append({"index": int(line.split("#")[1])})
            elif streams and line.startswith("Mute:"):
                streams[-1]["mute"] = line.split(":", 1)[1].strip() == "yes"
            elif streams and " = " in line:
                name, value = line.split(" = ", 1)
                field = {"application.process.id": "pid", "application.process.binary": "binary",
                         "media.role": "role"}.get(name)
                if field:
                    streams[-1][field] = int(value.strip('"')) if field == "pid" else value.strip('"')
        return streams

    def peak(self, seconds=1.0):
        """The loudest sample (16-bit) that reached the sink during the next `seconds`: 0 is silence, whatever
        the streams' own mute flags say (Web Audio is silenced by its samples, media elements by the flag)."""
        recorder = subprocess.Popen(["parec", "--device=oracle.monitor", "--raw", "--format=s16le", "--channels=1",
                                     "--rate=8000", "--latency-msec=50"], stdout=subprocess.PIPE,
                                    env=dict(os.environ, **self.env()))
        time.sleep(0.3)  # the recording starts
        recorder.stdout.read(int(8000 * 2 * 0.2))  # what the monitor still held from before
        data = recorder.stdout.read(int(8000 * 2 * seconds))
        recorder.kill()
        recorder.wait()
        samples = memoryview(data[:len(data) // 2 * 2]).cast("h")
        return max((abs(v) for v in samples), default=0)

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        self.log.close()


class Session:
    """One way of showing the page: started, driven and quit by the steps below."""

    name = ""

    def __init__(self, recorder, sound, folder, shots):
        self.recorder = recorder
        self.sound = sound
        self.folder = Path(folder)
        self.shots = shots
        self.pages = []  # the page id of each load, in order
        self.observed = {}  # what the steps saw beside the page's records
        self.steps = []  # (name, start) by the wall clock, in order

    def env(self):
        return dict(os.environ, **self.sound.env())

    def wait_for_new_page(self, timeout):
        known = set(self.pages)
        found = self.recorder.wait(self.name, lambda records: next(
            (r["page"] for r in records if r["type"] == "storage" and r["page"] not in known), None), timeout,
            "the page")
        if not found:
            raise AssertionError(f"{self.name}: the page did not load within {timeout} s")
        self.pages.append(found)
        return found

    def shot(self, label):
        path = os.path.join(self.shots, f"{self.name}-{len(os.listdir(self.shots)):02d}-{label}.png")
        subprocess.run(["import", "-window", "root", path], check=False, capture_output=True)
        return path

    def page_at(self, x, y):
        origin_x, origin_y = self.origin()
        return origin_x + x, origin_y + y

    def streams(self):
        """The sound server's streams that belong to this session's processes."""
        mine = self_told_pids(descendants(self.pid()))
        return [s for s in self.sound.sink_inputs() if s.get("pid") in mine]

    def page_size(self):
        """The page's size from its window: a page under a dialog answers no question."""
        info = run("xwininfo", "-id", str(self.page_window()))
        return int(info.split("Width:")[1].split()[0]), int(info.split("Height:")[1].split()[0])


class BareWindow(Session):
    name = "bare"

    def __init__(self, *args):
        super().__init__(*args)
        self.profile = self.folder / "bare-profile"
        self.program = None

    def start(self):
        self.program = subprocess.Popen([BARE_WINDOW, self.recorder.url(self.name), str(self.profile)],
                                        env=dict(self.env(), **SHARED_MEMORY_OPTION), stderr=subprocess.DEVNULL)
        self.wait_for_new_page(30)
        self.window = wait_for(lambda: next(iter(visible_windows(self.program.pid)), None), timeout=20,
                               what="the bare window")
        run("xdotool", "windowactivate", "--sync", str(self.window))
        # Now and then WebKit takes a window that the window manager was still mapping for hidden, and keeps
        # the page hidden (and unpainted); a minimise and an activation make it look again. This window is the
        # reference, so it gets that help.
        visible = lambda: settled(lambda: self.recorder.ask_state(self.name) or {}, lambda s: s.get("hidden") is False,
                                  5).get("hidden") is False
        if not visible():
            self.observed.setdefault("hidden at the start", 0)
            self.observed["hidden at the start"] += 1
            self.hide()
            self.show()
            visible()

    def pid(self):
        return self.program.pid

    def page_window(self):
        return self.window

    def origin(self):
        return absolute_origin(self.window)

    # An unmapped WebKitGTK window keeps its page visible (WebKit follows the window's iconic state, not its
    # mapping), so the bare window's counterpart to the boss key is a minimise and an activation.
    def hide(self):
        run("xdotool", "windowminimize", "--sync", str(self.window))

    def show(self):
        run("xdotool", "windowactivate", "--sync", str(self.window))

    def quit(self):
        run("xdotool", "windowactivate", "--sync", str(self.window))
        key("alt+F4")  # the window manager's close, as a player closes the window
        code = self.program.wait(20)
        self.observed.setdefault("exit codes", []).append(code)

    def stop(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait(10)


class OurFrame(Session):
    """The launcher against the demo platform, whose server list leads to the page; the game frame shows it."""

    name = "frame"

    def __init__(self, *args):
        super().__init__(*args)
        home = self.folder / "home"
        home.mkdir()
        branding = home / "branding.txt"
        self.platform = DemoPlatform("--branding-out", str(branding), "--quiet",
                                     "--game-url", self.recorder.url(self.name))
        self.home_env = dict(HOME=str(home), XDG_DATA_HOME=str(home / "data"), XDG_CONFIG_HOME=str(home / "config"),
                             XDG_CACHE_HOME=str(home / "cache"), DIDUDA_VX_BRANDING=str(branding),
                             DIDUDA_VX_UNINSTALL_DIR=str(home / "uninstall"), DIDUDA_VX_DEBUG="1")
        self.launcher = None
        self.launchers = []

    def start(self):
        # The program turns shared memory on itself: an option in the test's own environment stays out.
        env = {k: v for k, v in dict(self.env(), **self.home_env).items() if k not in SHARED_MEMORY_OPTION}
        self.launcher = Program(LAUNCHER, "1", env=env)
        self.launchers.append(self.launcher)
        road = LauncherRoad(Screen(), self.platform.control, lambda: [self.launcher.process.pid],
                            process=self.launcher.process, page_wait=90)
        road.popup()
        # The first start shows the login form; a later one, whose login the cookies kept, the server list.
        road.wait(lambda: road.form_shown() or road.server_list_shown(), "the login form or the server list")
        if road.form_shown():
            road.log_in("player1")
        road.wait_for_server_list()
        known = set(self.pages)
        road.click_server(1)
        if not self.recorder.wait(self.name, lambda records: next((r for r in records if r["type"] == "storage"
                                                                   and r["page"] not in known), None),
                                  90, "the game page"):
            self.shot("no-game-page")
            raise AssertionError("frame: the game page did not load from the server list")
        self.wait_for_new_page(30)
        self.frame_pid = wait_for(self.frame_process, timeout=20, what="the frame process")
        self.main = wait_for(lambda: next((w for w in visible_windows(self.launcher.process.pid)
                                          if geometry(w)[2] > POPUP_SIZE[0]), None), timeout=20,
                             what="the main window")
        self.plug = wait_for(lambda: next(iter(visible_windows(self.frame_pid)), None), timeout=20,
                             what="the game frame's window")
        wait_for(lambda: is_viewable(self.main), what="the main window on screen")
        self.observed["work area"] = work_area()

    def frame_process(self):
        for child in descendants(self.launcher.process.pid):
            try:
                if b"-frameWnd=" in Path(f"/proc/{child}/cmdline").read_bytes():
                    return child
            except FileNotFoundError:
                pass  # ended meanwhile
        return None

    def pid(self):
        return self.frame_pid

    def page_window(self):
        return self.plug

    def origin(self):
        return absolute_origin(self.plug)

    def hide(self):
        key("F10")

    def show(self):
        key("F10")

    def close_button(self):
        x, y, width, _ = geometry(self.main)
        return x + width - CLOSE_BUTTON_FROM_RIGHT + 14, y + 15

    def boxes(self):
        def sized(window):
            try:
                return geometry(window)[2:] == BOX_SIZE
            except subprocess.CalledProcessError:
                return False  # gone meanwhile
        return [w for w in visible_windows(self.launcher.process.pid) if sized(w)]

    def quit(self):
        # The title strip's close button, then OK in the skinned prompt.
        click(*self.close_button())
        box = wait_for(lambda: next(iter(self.boxes()), None), timeout=15, what="the close prompt")
        x, y, _, _ = geometry(box)
        click(x + BOX_OK[0], y + BOX_OK[1])
        code = self.launcher.process.wait(20)
        self.observed.setdefault("exit codes", []).append(code)
        frame = self.frame_pid
        wait_for(lambda: not alive(frame), timeout=15, what="the frame process to end")

    def stop(self):
        for launcher in self.launchers:
            if launcher.process.poll() is None:
                for pid in descendants(launcher.process.pid) - {launcher.process.pid}:
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
            launcher.close()
        self.platform.stop()


class Steps:
    """The input both sessions get, step by step, and what each step waits for."""

    def __init__(self, session):
        self.session = session
        self.recorder = session.recorder

    def records(self, since):
        return self.recorder.records(self.session.name, since=since)

    def step(self, name, act, expect, timeout=STEP_SECONDS):
        """Runs act(), then waits for expect(records of the step) and for the page to go quiet."""
        start = time.time()
        self.session.steps.append((name, start))
        act()
        self.recorder.wait(self.session.name, lambda _: expect(self.records(start)), timeout, name)
        settle_until = time.monotonic() + SETTLE_SECONDS
        count = len(self.records(start))
        while time.monotonic() < settle_until:
            time.sleep(QUIET_SECONDS)  # no event says that no more will come: a quiet spell has to
            now = len(self.records(start))
            if now == count:
                break
            count = now

    def at(self, spot):
        return self.session.page_at(*spot)

    def mouse(self, spot, *actions):
        x, y = self.at(spot)
        run("xdotool", "mousemove", "--sync", str(x), str(y), *actions)

    @staticmethod
    def has(type_, **values):
        return lambda records: any(r["type"] == type_ and all(r.get(k) == v for k, v in values.items())
                                   for r in records)

    def dialog_shown(self):
        """WebKit draws a page's dialog over the middle of the view, light over the dimmed page."""
        width, height = self.session.page_size()
        x, y = self.at((width // 2 - 200, height // 2 - 10))
        return Screenshot().brightness(x, y, 20, 20) > 200

    def dialog(self, kind, digit, typed=None):
        start = time.time()

        def act():
            key(digit)
            opening = self.has("dialog-opening", kind=kind)
            self.recorder.wait(self.session.name, lambda _: opening(self.records(start)), STEP_SECONDS, kind)
            try:
                wait_for(self.dialog_shown, timeout=5, interval=0.1, what="the dialog")
                self.session.observed.setdefault("dialogs shown", []).append(kind)
                self.session.shot(kind)
            except AssertionError:
                self.session.shot(f"{kind}-not-seen")
            if typed:
                run("xdotool", "type", "--delay", "40", typed)
            key("Return")
        self.step(kind, act, self.has("dialog", kind=kind))

    def streams(self, good):
        """The session's streams at the sound server once good(streams) holds, else as they are in the end."""
        return settled(self.session.streams, good, 10)

    def frame_state(self, full):
        """The main window's full-screen state and geometry and the page's size, once they are as they should be
        (full: the whole screen; else the maximised layout under the title strip), or as they are after a while."""
        s = self.session
        width, height = screen_size()

        def read():
            state = s.recorder.ask_state(s.name) or {}
            return {"full-screen state": "_NET_WM_STATE_FULLSCREEN" in net_wm_state(s.main),
                    "geometry": geometry(s.main), "page": (state.get("innerWidth"), state.get("innerHeight")),
                    "fullscreenElement": state.get("fullscreenElement")}

        def as_expected(now):
            if full:
                return now["full-screen state"] and now["geometry"] == (0, 0, width, height) and \
                    now["page"] == (width, height)
            x, y, w, h = now["geometry"]
            return not now["full-screen state"] and (x, y, w, h) == work_area() and \
                now["page"] == (w, h - STRIP_HEIGHT) and now["fullscreenElement"] is None
        return settled(read, as_expected, 8)

    def mouse_steps(self):
        s = self.session
        self.step("focus", lambda: self.mouse(FOCUS_SPOT, "click", "1"), self.has("click"))
        self.step("button 1", lambda: self.mouse(LEFT_SPOT, "click", "1"), self.has("click"))
        before = popups()
        self.step("button 3", lambda: self.mouse(RIGHT_SPOT, "click", "3"), self.has("mouseup", button=2))
        s.observed["menus after the right click"] = len(popups() - before)
        # Where the page leaves the right button alone, the browser's menu shows: the same look finds it.
        self.step("browser's menu", lambda: self.mouse(MENU_SPOT, "click", "3"), self.has("contextmenu"))
        s.observed["menus after the right click left to the browser"] = len(settled(lambda: popups() - before, len, 5))
        s.shot("browser-menu")
        self.step("menu closed", lambda: key("Escape"), self.has("keyup", code="Escape"), KEY_SECONDS)
        settled(lambda: popups() - before, lambda found: not found, 5)
        self.step("double click", lambda: self.mouse(DOUBLE_SPOT, "click", "--repeat", "2", "--delay", "80", "1"),
                  self.has("dblclick"))
        self.step("wheel", lambda: self.mouse(WHEEL_SPOT, "click", "4", "click", "4", "click", "5"),
                  lambda records: sum(r["type"] == "wheel" for r in records) >= 3)

    def sound_and_dialogs(self):
        self.step("sound", lambda: key("5"), lambda records: self.has("audio-element", event="advancing")(records)
                  and self.has("audio-context", state="running")(records))
        self.session.observed["streams"] = self.streams(lambda streams: len(streams) >= 2)
        self.dialog("alert", "1")
        self.dialog("confirm", "2")
        self.dialog("prompt", "3", PROMPT_TEXT)

    def full_screen(self):
        s = self.session
        frame = isinstance(s, OurFrame)
        self.step("full screen", lambda: key("4"), self.has("fullscreenchange", element="stage"))
        if frame:
            s.observed["full screen"] = self.frame_state(full=True)
        s.shot("full-screen")
        self.step("Escape", lambda: key("Escape"), self.has("fullscreenchange", element=None))
        if frame:
            s.observed["after Escape"] = self.frame_state(full=False)
            # F11 while the page is full screen leaves both.
            self.step("full screen again", lambda: key("4"), self.has("fullscreenchange", element="stage"))
            s.observed["full screen again"] = self.frame_state(full=True)
            self.step("F11", lambda: key("F11"), self.has("fullscreenchange", element=None))
            s.observed["after F11"] = self.frame_state(full=False)
        s.shot("full-screen-left")

    def hidden_and_shown(self):
        s = self.session
        frame = isinstance(s, OurFrame)
        self.step("hide", s.hide, self.has("visibilitychange", hidden=True))
        s.observed["hidden"] = self.recorder.ask_state(s.name)
        if frame:
            s.observed["viewable while hidden"] = is_viewable(s.main)
            s.observed["streams while hidden"] = self.streams(lambda streams: streams is not None)
            s.observed["peak while hidden"] = s.sound.peak()
        s.shot("hidden")
        self.step("show", s.show, self.has("visibilitychange", hidden=False))
        s.observed["shown"] = self.recorder.ask_state(s.name)
        if frame:
            s.observed["viewable when shown"] = is_viewable(s.main)
            s.observed["streams when shown"] = self.streams(lambda streams: streams is not None)
            s.observed["peak when shown"] = s.sound.peak()
        # Playing on with the keys as the window came back, then after a click into the page.
        self.step("key after showing", lambda: key("Right"), self.has("keyup", code="ArrowRight"), KEY_SECONDS)
        self.step("focus again", lambda: self.mouse(FOCUS_SPOT, "click", "1"), self.has("click"))

    def game_apis(self):
        self.step("socket, wasm, worker", lambda: key("6"), lambda records: self.has("wasm")(records) and
                  self.has("worker")(records) and self.has("websocket", event="close")(records))

    def pointer_lock(self):
        def moved(records):
            moves = [r for r in records if r["type"] == "mousemove"]
            return (sum(r["movementX"] for r in moves), sum(r["movementY"] for r in moves)) == \
                tuple(map(sum, zip(*LOCK_MOVES)))

        def move():
            for dx, dy in LOCK_MOVES:
                # No --sync: while the page holds the pointer, the pointer need not end where it was sent.
                run("xdotool", "mousemove_relative", "--", str(dx), str(dy))
        self.step("pointer lock", lambda: self.mouse(LOCK_SPOT, "click", "1"),
                  self.has("pointerlockchange", element="lock"))
        self.step("locked moves", move, moved)
        self.session.shot("pointer-locked")
        self.step("unlock", lambda: key("Escape"), self.has("pointerlockchange", element=None), KEY_SECONDS)

    def keys(self):
        self.step("letter w", lambda: key("w"), self.has("keyup", code="KeyW"), KEY_SECONDS)
        self.step("arrow", lambda: key("Left"), self.has("keyup", code="ArrowLeft"), KEY_SECONDS)
        self.step("space", lambda: key("space"), self.has("keyup", code="Space"), KEY_SECONDS)
        self.step("shift+letter", lambda: key("shift+a"), self.has("keyup", code="ShiftLeft"), KEY_SECONDS)
        self.step("ctrl+letter", lambda: key("ctrl+g"), self.has("keyup", code="ControlLeft"), KEY_SECONDS)
        self.step("held key", lambda: run("xdotool", "keydown", "d", "sleep", str(HOLD_SECONDS), "keyup", "d"),
                  self.has("keyup", code="KeyD"), KEY_SECONDS)

        def type_text():
            self.mouse(FIELD_SPOT, "click", "1")
            run("xdotool", "type", "--delay", "60", TYPED_TEXT)
        self.step("text field", type_text, self.has("input", value=TYPED_TEXT), KEY_SECONDS)
        self.session.shot("typed")

        def paste():
            self.mouse(FIELD_SPOT, "click", "1")
            key("ctrl+a")
            key("ctrl+v")
        with ClipboardOwner(PASTED_TEXT):
            self.step("paste", paste, self.has("input", value=PASTED_TEXT), KEY_SECONDS)
        self.session.shot("pasted")

    def restart(self):
        s = self.session
        s.steps.append(("quit", time.time()))
        s.quit()
        s.steps.append(("restart", time.time()))
        s.start()
        s.shot("restarted")

    def threads(self):
        """The page goes on to the cross-origin-isolated page, as a game that starts threads is served."""
        s = self.session
        self.step("threads", lambda: self.recorder.command(s.name, "navigate", to=f"threads?run={s.name}"),
                  self.has("threads-done"), timeout=40)
        s.shot("threads")
        pages = [p for p in descendants(s.pid()) if read_cmdline(p).split(b"\0")[0].endswith(b"/WebKitWebProcess")]
        s.observed["page processes"] = [{"sandboxed": in_sandbox(p), "option": environment_of(p).get(
            "JSC_useSharedArrayBuffer")} for p in pages]


def play(session):
    steps = Steps(session)
    session.steps.append(("start", time.time()))
    session.start()
    session.shot("loaded")
    steps.mouse_steps()
    steps.sound_and_dialogs()
    steps.full_screen()
    steps.hidden_and_shown()
    steps.game_apis()
    steps.pointer_lock()
    # Keys that the page leaves to the browser come last: in a frame that mishandles them, they flood the
    # page with events and would spoil the steps after them.
    steps.keys()
    steps.restart()
    steps.threads()


# What the comparison looks at in each kind of record (sequence numbers, times and page ids never count).
# Sizes never count here: the two windows differ in size by design.
def essence(record):
    kind = record["type"]
    if kind == "fullscreenchange":
        # Whether the page already has its new size when told is the window system's timing, in the bare
        # window too: the size is judged once the change is done (frame_state).
        return {"type": kind, "element": record["element"]}
    if kind == "load":
        return {"type": kind, "hidden": record["hidden"]}
    return {k: v for k, v in record.items() if k not in ("seq", "t", "page", "innerWidth", "innerHeight",
                                                        "screenWidth", "screenHeight")}


NOT_COMPARED = {"resize", "state"}
PAGE_START = {"load", "webgl1", "webgl2", "storage"}  # what a page's start and restart are judged by
THREAD_RECORDS = {"isolation", "main-thread-wait", "shared-memory", "threads-done"}  # the isolated page's work


def label(record):
    detail = next((record[k] for k in ("code", "button", "kind", "event", "state", "result", "element")
                   if k in record), None)
    return record["type"] if detail is None else f"{record['type']} {detail}"


# Input events keep their order; the others come from sources of their own (the sound, the window, a promise)
# whose order against each other is the machine's timing, so only their number and values count.
IN_ORDER = {"keydown", "keyup", "mousedown", "mouseup", "click", "dblclick", "auxclick", "contextmenu", "wheel",
            "input", "paste", "mousemove"}


def differences(bare, ours):
    """How two lists of records differ, in words: counts per kind of event first, then the first value."""
    bare = [essence(r) for r in bare if r["type"] not in NOT_COMPARED]
    ours = [essence(r) for r in ours if r["type"] not in NOT_COMPARED]
    counted_bare, counted_ours = Counter(map(label, bare)), Counter(map(label, ours))
    counts = [f"{name}: bare {counted_bare[name]}, ours {counted_ours[name]}"
              for name in sorted(set(counted_bare) | set(counted_ours)) if counted_bare[name] != counted_ours[name]]
    if counts:
        return "; ".join(counts)
    in_order = lambda records: [r for r in records if r["type"] in IN_ORDER]
    by_value = lambda records: sorted((r for r in records if r["type"] not in IN_ORDER),
                                      key=lambda r: json.dumps(r, sort_keys=True))
    for a, b in list(zip(in_order(bare), in_order(ours))) + list(zip(by_value(bare), by_value(ours))):
        if a != b:
            return f"{label(a)}: bare {a}, ours {b}"
    return None


class Run:
    """What one session recorded, step by step."""

    def __init__(self, session, recorder):
        self.session = session
        self.name = session.name
        self.observed = session.observed
        self.records = recorder.records(session.name)
        self.dropped = sum(recorder.dropped.get(page, 0) for page in session.pages)
        self.full_since = min((recorder.full_since[page] for page in session.pages if page in recorder.full_since),
                              default=None)
        starts = session.steps + [("end", time.time() + 3600)]
        self.bounds = {name: (start, starts[i + 1][1]) for i, (name, start) in enumerate(starts[:-1])}
        self.by_step = {name: [r for r in self.records if start * 1000 <= r["t"] < end * 1000]
                        for name, (start, end) in self.bounds.items()}

    def step(self, name):
        if name not in self.by_step:
            raise AssertionError(f"{self.name}: the run never got to the step {name!r}{self.broken()}")
        return self.by_step[name]

    def broken(self):
        """Why the run stopped early, as the end of a message ("" when it did not)."""
        return f" (the run stopped: {self.observed['broken']})" if "broken" in self.observed else ""

    def flooded(self, name):
        """A note for a step that the recorder saw only in part, the page having sent more than it keeps."""
        if self.full_since is None or self.bounds.get(name, (0, 0))[1] < self.full_since:
            return ""
        return f" (the recorder kept only the page's first records: it dropped {self.dropped} more)"

    def first(self, step, type_):
        return next((r for r in self.step(step) if r["type"] == type_), None)


RESULTS = {}


def setUpModule():
    # The screenshots and the records stay for a look after the run; the homes and profiles go.
    folder = tempfile.mkdtemp(prefix="vx-oracle-")
    shots = os.path.join(folder, "screenshots")
    work = os.path.join(folder, "work")
    os.makedirs(shots)
    os.makedirs(work)
    print(f"\nscreenshots and records: {folder}", file=sys.stderr)
    recorder = Recorder()
    sound = SoundServer(os.path.join(work, "sound"))
    try:
        for kind in (BareWindow, OurFrame):
            session = kind(recorder, sound, work, shots)
            try:
                play(session)
            except Exception as error:  # noqa: BLE001 -- each test says what the run could not do
                session.observed["broken"] = f"{type(error).__name__}: {error}"
                session.shot("broken")
                print(f"{session.name}: the run stopped: {session.observed['broken']}", file=sys.stderr)
            finally:
                session.stop()
            RESULTS[session.name] = Run(session, recorder)
    finally:
        sound.stop()
        recorder.stop()
        shutil.rmtree(work, ignore_errors=True)
    with open(os.path.join(folder, "records.json"), "w") as out:
        json.dump({name: {"steps": result.session.steps, "observed": result.observed,
                          "records": recorder.records(name, types=None)}
                   for name, result in RESULTS.items()}, out, indent=1, default=str)


class BrowserOracleTest(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.bare, cls.ours = RESULTS["bare"], RESULTS["frame"]

    def assert_same_steps(self, *names, types=None):
        for name in names:
            with self.subTest(step=name):
                only = lambda records: [r for r in records if types is None or r["type"] in types]
                found = differences(only(self.bare.step(name)), only(self.ours.step(name)))
                self.assertIsNone(found, f"step {name!r}: {found}{self.ours.flooded(name)}")

    def test_page_starts_the_same_with_webgl_and_storage(self):
        for kind, pixel in (("webgl1", [51, 102, 153, 255]), ("webgl2", [204, 51, 102, 255])):
            found = self.bare.first("start", kind)
            self.assertEqual((found["created"], found["pixel"]), (True, pixel), f"the bare window's own {kind}")
        self.assertEqual(self.bare.first("start", "storage")["saved"], True, "the bare window itself")
        self.assert_same_steps("start", types=PAGE_START)

    def test_mouse_buttons_double_click_and_wheel(self):
        spots = {"focus": FOCUS_SPOT, "button 1": LEFT_SPOT, "button 3": RIGHT_SPOT, "double click": DOUBLE_SPOT}
        for step, spot in spots.items():  # the coordinates are right in the bare window: the comparison holds
            self.assertEqual((self.bare.first(step, "mousedown")["x"], self.bare.first(step, "mousedown")["y"]), spot)
        self.assert_same_steps(*spots, "wheel")
        self.assertEqual([r["sign"] for r in self.bare.step("wheel") if r["type"] == "wheel"], [-1, -1, 1])

    def test_keys(self):
        self.assert_same_steps("letter w", "arrow", "space", "shift+letter", "ctrl+letter")

    def test_keys_right_after_the_window_comes_back(self):
        self.assert_same_steps("key after showing", "focus again")

    def test_held_key_repeats_as_the_x_server_repeats_it(self):
        def summary(run):
            records = [r for r in run.step("held key") if r["type"] in ("keydown", "keyup")]
            downs = [r for r in records if r["type"] == "keydown" and r["code"] == "KeyD"]
            return {"keydowns": len(downs),
                    "keyups": sum(r["type"] == "keyup" and r["code"] == "KeyD" for r in records),
                    "repeat of the first": downs[0]["repeat"] if downs else None,
                    "repeat of the others": sorted(set(r["repeat"] for r in downs[1:])),
                    "other keys": sorted(set(label(r) for r in records if r["code"] != "KeyD"))}
        bare, ours = summary(self.bare), summary(self.ours)
        self.assertEqual(bare, {**bare, "keyups": 1, "repeat of the first": False, "repeat of the others": [True],
                                "other keys": []}, "the bare window itself")
        self.assertGreaterEqual(bare["keydowns"], 5, "the X server repeats a held key in the bare window")
        # The X server's repeats start and stop with the hold, whose length the two runs share to a repeat or so.
        if abs(ours["keydowns"] - bare["keydowns"]) <= 1:
            bare["keydowns"] = ours["keydowns"]
        self.assertEqual(ours, bare, f"the key held for {HOLD_SECONDS} s, ours against the bare window's"
                         f"{self.ours.flooded('held key')}")

    def test_text_typed_into_a_field(self):
        self.assert_same_steps("text field")
        values = [r["value"] for r in self.ours.step("text field") if r["type"] == "input"]
        self.assertEqual(values[-1:], [TYPED_TEXT], f"the field's value{self.ours.flooded('text field')}")

    def test_alert_confirm_prompt(self):
        self.assertEqual(self.bare.observed.get("dialogs shown"), ["alert", "confirm", "prompt"],
                         "the bare window's dialogs were seen on the screen")
        self.assertEqual(self.ours.observed.get("dialogs shown"), ["alert", "confirm", "prompt"],
                         "our dialogs were seen on the screen")
        self.assert_same_steps("alert", "confirm", "prompt")
        returned = {r["kind"]: r["returned"] for step in ("alert", "confirm", "prompt")
                    for r in self.bare.step(step) if r["type"] == "dialog"}
        self.assertEqual(returned, {"alert": "undefined", "confirm": "true", "prompt": PROMPT_TEXT})

    def test_sound_plays(self):
        self.assert_same_steps("sound")
        roles = lambda streams: sorted((s.get("role"), s.get("mute")) for s in streams)
        self.assertEqual(roles(self.bare.observed["streams"]), [("music", False), ("webaudio", False)],
                         "the bare window's streams at the sound server")
        self.assertEqual(roles(self.ours.observed["streams"]), roles(self.bare.observed["streams"]),
                         "the streams at the sound server (role, muted)")

    def test_fullscreen_api(self):
        self.assert_same_steps("full screen", "Escape")
        for run in (self.bare, self.ours):
            changes = [r for step in ("full screen", "Escape") for r in run.step(step) if r["type"] == "fullscreenchange"]
            self.assertEqual([essence(r)["element"] for r in changes], ["stage", None], f"{run.name}: fullscreenchange")

    def test_page_full_screen_is_the_main_windows(self):
        width, height = screen_size_of(self.ours)
        for when in ("full screen", "full screen again"):
            with self.subTest(when=when):
                state = self.ours.observed.get(when)
                self.assertIsNotNone(state, self.ours.observed.get("broken"))
                self.assertEqual((state["full-screen state"], state["geometry"], state["page"]),
                                 (True, (0, 0, width, height), (width, height)),
                                 f"after the page's requestFullscreen ({when}): the main window's "
                                 "_NET_WM_STATE_FULLSCREEN, its geometry and the page's innerWidth/innerHeight")
        for when in ("after Escape", "after F11"):
            with self.subTest(when=when):
                state = self.ours.observed.get(when)
                self.assertIsNotNone(state, self.ours.observed.get("broken"))
                x, y, w, h = self.ours.observed["work area"]
                self.assertEqual((state["full-screen state"], state["geometry"], state["page"],
                                  state["fullscreenElement"]), (False, (x, y, w, h), (w, h - STRIP_HEIGHT), None),
                                 f"{when}: the main window's full-screen state and maximised geometry, the page below "
                                 "the title strip, document.fullscreenElement")
        changes = [r for r in self.ours.step("F11") if r["type"] == "fullscreenchange"]
        self.assertEqual(len(changes), 1, "fullscreenchange after F11")

    def test_boss_key_hides_the_page_and_silences_it(self):
        self.assert_same_steps("hide", "show")
        for when in ("hidden", "shown"):
            with self.subTest(document=when):
                keys = ("hidden", "visibilityState", "focused")
                bare = {k: (self.bare.observed.get(when) or {}).get(k) for k in keys}
                ours = {k: (self.ours.observed.get(when) or {}).get(k) for k in keys}
                self.assertEqual(ours, bare, f"the page's document when {when} (document.hidden, visibilityState, "
                                 "hasFocus(); the bare window minimised and activated, ours by F10)")
        observed = self.ours.observed
        with self.subTest(window="main"):
            self.assertEqual((observed.get("viewable while hidden"), observed.get("viewable when shown")),
                             (False, True), "the main window on screen after F10, after F10 again")
        with self.subTest(sound="hidden"):
            self.assertEqual(observed.get("peak while hidden"), 0,
                             "the loudest sample at the sound server while F10 hides the game (0: silence); streams: "
                             f"{describe_streams(observed.get('streams while hidden'))}")
        with self.subTest(sound="shown"):
            self.assertGreater(observed.get("peak when shown") or 0, 1000,
                               "the loudest sample at the sound server after F10 again (the game plays on); streams: "
                               f"{describe_streams(observed.get('streams when shown'))}")

    def test_saves_survive_a_normal_quit_and_restart(self):
        for run in (self.bare, self.ours):
            self.assertEqual(run.observed.get("exit codes"), [0], f"{run.name}: the quit{run.broken()}")
        saved = {"type": "storage", "localStorage": "1", "indexedDB": 1, "saved": True}
        self.assertEqual(essence(self.bare.first("restart", "storage")), saved, "the bare window itself")
        self.assert_same_steps("restart", types=PAGE_START)

    def test_save_on_pagehide_at_a_normal_quit(self):
        # On the frame alone: a bare WebKitGTK window's process ends with its window, and whether the page's
        # pagehide gets its beacon out and its local storage write kept before that is a race it often loses
        # (one, the other or both); a browser tab keeps both, and so must our frame.
        first = self.ours.session.pages[0] if self.ours.session.pages else None
        beacons = [essence(r) for r in self.ours.step("quit")
                   if r["type"] == "pagehide-beacon" and r["page"] == first]
        self.assertEqual(beacons, [{"type": "pagehide-beacon", "persisted": False}],
                         f"the beacon that the page sent from its pagehide as the player quit{self.ours.broken()}")
        self.assertEqual(essence(self.ours.first("restart", "last-pagehide")),
                         {"type": "last-pagehide", "saved": first},
                         "what the page wrote into local storage in its pagehide, read at the next start")

    def test_right_click_where_the_page_cancels_the_menu(self):
        # One press of the right button: one of each event, the menu cancelled, and no menu on the screen.
        expected = {"mousedown 2": 1, "contextmenu 2": 1, "mouseup 2": 1, "auxclick 2": 1}
        for run in (self.bare, self.ours):
            with self.subTest(run=run.name):
                found = Counter(label(r) for r in run.step("button 3") if r["type"] in IN_ORDER)
                self.assertEqual(dict(found), expected, f"{run.name}: the page's events for one right click")
                self.assertEqual(run.first("button 3", "contextmenu")["cancelled"], True)
                self.assertEqual(run.observed.get("menus after the right click"), 0,
                                 f"{run.name}: menus on the screen after a right click whose menu the page cancelled")
        self.assertGreater(self.bare.observed.get("menus after the right click left to the browser") or 0, 0,
                           "the bare window's menu, where the page leaves the right button alone, is found on the "
                           "screen (so a menu after the cancelled click would be found too)")
        self.assert_same_steps("button 3", "browser's menu", "menu closed")

    def test_socket_webassembly_and_worker(self):
        records = self.bare.step("socket, wasm, worker")
        socket = [essence(r) for r in records if r["type"] == "websocket"]
        self.assertEqual(socket, [{"type": "websocket", "event": "open", "protocol": ""},
                                  {"type": "websocket", "event": "message", "text": "echo: oracle \u2713"},
                                  {"type": "websocket", "event": "message", "bytes": [250, 3, 2, 1]},
                                  {"type": "websocket", "event": "close", "code": 1000, "wasClean": True}],
                         "the bare window's WebSocket to the test's server: each message answered, then closed")
        self.assertEqual(essence(self.bare.first("socket, wasm, worker", "wasm")),
                         {"type": "wasm", "valid": True, "add": 42}, "the bare window's WebAssembly")
        worker = essence(self.bare.first("socket, wasm, worker", "worker"))
        self.assertEqual((worker["answer"], worker["crossOriginIsolated"]), ("pong ping", False),
                         "the bare window's worker")
        self.assert_same_steps("socket, wasm, worker")

    def test_pointer_lock_and_movement(self):
        changes = [r["element"] for step in ("pointer lock", "locked moves", "unlock") for r in self.bare.step(step)
                   if r["type"] == "pointerlockchange"]
        self.assertEqual(changes, ["lock", None], "the bare window: locked by the click, left by Escape")
        moves = [(r["movementX"], r["movementY"]) for r in self.bare.step("locked moves") if r["type"] == "mousemove"]
        self.assertEqual(moves, list(LOCK_MOVES), "the bare window: one mousemove per move, with its movementX and "
                         "movementY, while locked")
        self.assert_same_steps("pointer lock", "locked moves", "unlock")

    def test_text_pasted_from_the_desktop_clipboard(self):
        pasted = [essence(r) for r in self.bare.step("paste") if r["type"] in ("paste", "input")]
        self.assertEqual(pasted, [{"type": "paste", "text": PASTED_TEXT},
                                  {"type": "input", "value": PASTED_TEXT, "inputType": "insertFromPaste"}],
                         "the bare window: Ctrl+V into the field, the text another program holds")
        self.assert_same_steps("paste")

    def test_threads_share_memory_on_a_cross_origin_isolated_page(self):
        def through(kind):
            return [{"type": "shared-memory", "kind": kind, "side": "wait", "result": "ok", "value": 42,
                     "crossOriginIsolated": True, "sharedArrayBuffer": "function"},
                    {"type": "shared-memory", "kind": kind, "side": "write", "woken": 1},
                    {"type": "shared-memory", "kind": kind, "side": "page", "value": 42}]
        expected = [{"type": "isolation", "crossOriginIsolated": True, "sharedArrayBuffer": "function",
                     "atomics": "object", "wasmSharedMemory": "[object SharedArrayBuffer]"},
                    {"type": "main-thread-wait", "error": "TypeError"},
                    *through("Atomics"), *through("WebAssembly"), {"type": "threads-done"}]
        work = lambda run: [essence(r) for r in run.step("threads") if r["type"] in THREAD_RECORDS]
        self.assertEqual(work(self.bare), expected, "the bare window itself, with the option")
        self.assertEqual(work(self.ours), work(self.bare),
                         "the isolated page's work in our frame (one worker waits on shared memory, another writes "
                         "and wakes it), against the bare window's; the frame's page processes: "
                         f"{self.ours.observed.get('page processes')}{self.ours.broken()}")
        self.assert_same_steps("threads", types=THREAD_RECORDS)

    def test_pages_not_isolated(self):
        # What WebKitGTK gives with the option, in the bare window as in ours: such a page is told that it is
        # not isolated, and has SharedArrayBuffer all the same (the option is the whole process's).
        for run in (self.bare, self.ours):
            self.assertEqual(run.first("start", "threads")["crossOriginIsolated"], False, f"{run.name}{run.broken()}")
        self.assert_same_steps("start", "restart", types={"threads"})


def screen_size_of(run):
    """The screen's size as the page saw it."""
    load = run.first("start", "load")
    return load["screenWidth"], load["screenHeight"]


def describe_streams(streams):
    return ", ".join(f"{s.get('role')} stream {'muted' if s.get('mute') else 'not muted'}"
                     for s in streams or []) or "no streams"


if __name__ == "__main__":
    unittest.main()
