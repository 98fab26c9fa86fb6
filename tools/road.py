#!/usr/bin/env python3
"""The whole road of a new player against the demo platform, driven on an X display as a person would.

    road.py tour --build DIR --out FOLDER   on the current display, in a fresh home: the first start installs
                                            the program, the launcher takes the newer build the platform
                                            offers and comes back as that version, then log in, a server,
                                            a few keys, the boss key, full screen, cache cleaning, server
                                            re-selection, close, uninstall; a screenshot of every stage
    road.py play --build DIR                the launcher on the player's own desktop and home, the demo
                                            platform on 127.0.0.1:47810; ends when the launcher and every
                                            program it started have ended

Both offer the newer build once: after the update the installed copy is the newest, and later plays start
it as its menu entry does. Every program started on the road (also those a hand-off starts after its
parent ended) is a descendant of this process, which adopts orphans, so an interrupt ends them all.

The end-to-end test (tests/e2e/test_road.py) walks the same Road; each stage checks what it waits for on
the screen, on disk or at the demo platform, so the tour fails where the test would.
"""
import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "gui"))
sys.path.insert(0, str(ROOT / "tests" / "demo-platform"))
from demo_platform import DemoPlatform  # noqa: E402
from launcher_road import BOX_OK, BOX_SIZE, POPUP_SIZE, SPLASH_SIZE, LauncherRoad, Screen  # noqa: E402
from xdriver import Program, Screenshot, click, geometry, key, run, visible_windows, wait_for  # noqa: E402

PR_SET_CHILD_SUBREAPER = 36
DEMO_PORT = 47810
PAGE_WAIT = 60  # seconds for a web view to start and load a page on a busy machine

# Places on the windows (window coordinates); the login popup's are those of the tests' road.
VERSION_LABEL = (1114 - 60, 723 - 33, 60, 20)  # on the splash
# Title strip buttons of the main window, by their distance from its right edge.
CLOSE, CLEAN_CACHE, REFRESH, RESELECT = 28, 349 - 40, 428 - 25, 488 - 15

PRODUCT = "《霜鼎》加强版"
SERVER_NAME = "霜鼎一区"


# Processes.
def process_table():
    """{pid: (state, parent)} of every process."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as stat:  # the name in it is cut at any byte
                fields = stat.read().rsplit(b")", 1)[1].decode().split()
        except OSError:
            continue
        table[int(entry)] = (fields[0], int(fields[1]))
    return table


def executable(pid):
    try:
        return os.readlink(f"/proc/{pid}/exe").removesuffix(" (deleted)")
    except OSError:
        return None


def arguments(pid):
    try:
        return Path(f"/proc/{pid}/cmdline").read_bytes().decode(errors="replace").split("\0")[:-1]
    except OSError:
        return []


def adopt_orphans():
    """Makes this process the parent of every orphan below it, as init is for the rest."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def descendants(keep=()):
    """The live processes below this one, leaving out the subtrees of `keep`. Adopted orphans that ended are
    reaped here; children started through subprocess are reaped by their Popen object."""
    table = process_table()
    me = os.getpid()
    for pid, (state, parent) in table.items():
        if parent == me and state == "Z" and pid not in keep:
            try:
                os.waitpid(pid, os.WNOHANG)
            except ChildProcessError:
                pass  # a Popen child, reaped by its owner
    found, frontier = [], [me]
    while frontier:
        parent = frontier.pop()
        for pid, (state, above) in table.items():
            if above == parent and pid not in keep and state != "Z":
                found.append(pid)
                frontier.append(pid)
    return found


def end_processes(pids):
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


# What the program writes into its files.
def version_note(path):
    """The version text of the program's ELF note, as readelf shows its bytes."""
    notes = run("readelf", "-n", str(path))
    data = notes.split("description data:")[1].splitlines()[0]
    return bytes.fromhex(data.replace(" ", "")).rstrip(b"\0").decode()


def read_update_log(path):
    return Path(path).read_bytes().decode("utf-16-le") if Path(path).exists() else ""


def screen_rect():
    info = run("xwininfo", "-root")
    return 0, 0, int(info.split("Width:")[1].split()[0]), int(info.split("Height:")[1].split()[0])


class RoadError(AssertionError):
    pass


class RoadScreen(Screen):
    """The tests' road steps on this module's own input and pictures (click, key, run, Screenshot, which the
    Wayland rig replaces with its own) and on the road's work area."""

    def __init__(self, road):
        super().__init__()
        self.road = road

    def run(self, *args):
        return run(*args)

    def work_area(self):
        return self.road.work_area()

    def pixel(self, x, y):
        return Screenshot().pixel(x, y)

    def shot(self):
        return Screenshot()

    def move(self, x, y):
        run("xdotool", "mousemove", str(x), str(y))

    def click(self, x, y, button=1):
        if button != 1:
            raise RoadError("the road clicks with the first button only")
        click(x, y)

    def type(self, text):
        run("xdotool", "type", "--delay", "40", text)

    def key(self, *names):
        key(*names)


class Road:
    """One player's road. `home` is the player's home (a fresh one is made and removed when None); `shots` the
    folder the screenshots go to (none when None); `say` gets one line per stage."""

    def __init__(self, build, home=None, shots=None, port=0, say=print):
        build = Path(build)
        self.program = build / "startup" / "diduda-vx"
        self.offered = build / "tools" / "demo-platform" / "offers" / "good"
        self.trust = build / "pki" / "trust.pem"
        self.version = version_note(self.program)
        self.next_version = version_note(self.offered)
        self.own_home = home is None
        self.home = Path(tempfile.mkdtemp(prefix="vx-road-") if home is None else home)
        self.shots = Path(shots) if shots else None
        self.say = say
        self.port = port
        self.platform = None
        self.launcher = None
        self.pictures = []
        self.main = None
        self.frame = None

    # Set-up and tear-down.
    def open(self):
        adopt_orphans()
        if self.shots:
            self.shots.mkdir(parents=True, exist_ok=True)
        data = self.home / ".local" / "share"
        self.env = dict(os.environ, SSL_CERT_FILE=str(self.trust))
        self.env.setdefault("DIDUDA_VX_DEBUG", "1")
        arguments = ["--quiet", "--offers", str(self.offered.parent), "--newest-version", self.next_version]
        if self.own_home:
            # A fresh account of its own: every folder, the machine-wide list and the platform's port too.
            branding = self.home / "branding.txt"
            arguments += ["--branding-out", str(branding)]
            data = self.home / "data"
            (self.home / "Desktop").mkdir(parents=True, exist_ok=True)
            self.env.update(HOME=str(self.home), XDG_DATA_HOME=str(data),
                            XDG_CONFIG_HOME=str(self.home / "config"), XDG_CACHE_HOME=str(self.home / "cache"),
                            DIDUDA_VX_BRANDING=str(branding),
                            DIDUDA_VX_UNINSTALL_DIR=str(self.home / "machine" / "uninstall"))
        else:
            data = Path(os.environ.get("XDG_DATA_HOME") or self.home / ".local" / "share")
            arguments += ["--port", str(self.port)]
        self.data_folder = data / "kelvogo" / "dorn"
        self.cache_folder = data / "cache"
        self.download = self.home / "Downloads" / "diduda-vx" if self.own_home else self.program
        self.installed = self.data_folder / "diduda-vx"
        self.update_log = self.data_folder / "res" / "update.log"
        self.menu_folder = data / "applications" / "kelvo" / PRODUCT
        self.platform = DemoPlatform(*arguments)
        self.env.update(self.platform.proxy_environment())
        self.road = LauncherRoad(RoadScreen(self), self.platform.control, self.programs, failure=RoadError,
                                 page_wait=PAGE_WAIT)
        return self

    def close(self):
        if self.platform:
            try:
                end_processes(descendants(keep={self.platform.process.pid}))
                wait_for(lambda: not descendants(keep={self.platform.process.pid}), what="the programs to end")
            finally:
                self.platform.stop()
                self.platform = None
        if self.launcher:
            self.launcher.close()
        if self.own_home:
            shutil.rmtree(self.home, ignore_errors=True)

    def __enter__(self):
        return self.open()

    def __exit__(self, *exc):
        self.close()

    # What the road looks at.
    def programs(self):
        """Live processes on the road that run a copy of the program (frames included)."""
        keep = {self.platform.process.pid}
        copies = {str(self.download), str(self.installed)}
        return [pid for pid in descendants(keep) if executable(pid) in copies or
                (executable(pid) or "").startswith(str(self.cache_folder) + "/")]

    def windows(self):
        """{(width, height): [window]} of the visible windows of the programs on the road."""
        found = {}
        for pid in self.programs():
            for window in visible_windows(pid):
                try:
                    found.setdefault(geometry(window)[2:], []).append(window)
                except subprocess.CalledProcessError:
                    pass  # gone meanwhile
        return found

    def window(self, size, what, timeout=PAGE_WAIT):
        return wait_for(lambda: (self.windows().get(size) or [None])[0], timeout=timeout, what=what)

    def requests(self, prefix):
        return [line.split("\t")[0] for line in self.platform.control("requests").splitlines()
                if line.startswith(prefix)]

    def beacons(self, event):
        return [b for b in self.platform.state("game")["beacons"] if b["event"] == event]

    def login_form_shown(self):
        return self.road.form_shown()

    def version_label(self):
        left, top, _, _ = geometry(self.window(SPLASH_SIZE, "the splash"))
        x, y, w, h = VERSION_LABEL
        return Screenshot().region(left + x, top + y, w, h)

    def shot(self, name, what):
        self.say(f"  {what}")
        if not self.shots:
            return
        path = self.shots / f"{len(self.pictures) + 1:02d}-{name}.png"
        run("import", "-window", "root", str(path))
        self.pictures.append((path.name, what))

    def debug_line(self, prefix, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                line = self.launcher.error_line(timeout=0.2)
            except AssertionError:
                continue
            if line.startswith(prefix):
                return line
        raise RoadError(f"no debug line starting with {prefix!r}")

    def title_button(self, from_right):
        x, y, width, _ = geometry(self.main)
        return x + width - from_right + 14, y + 15

    def press_title_button(self, from_right):
        """Clicks a button of the title strip and takes the pointer back to the game, as a player would."""
        click(*self.title_button(from_right))
        x, y, w, h = geometry(self.main)
        run("xdotool", "mousemove", str(x + w // 2), str(y + h * 3 // 4))

    def answer_box(self, name, what):
        box = self.window(BOX_SIZE, what, timeout=20)
        self.shot(name, what)
        x, y, _, _ = geometry(box)
        click(x + BOX_OK[0], y + BOX_OK[1])

    def work_area(self):
        values = run("xprop", "-root", "_NET_WORKAREA").split("=")[1].split(",")
        return tuple(int(v) for v in values[:4])

    def mapped(self, window):
        """Whether the window is on screen; a window that is gone is not."""
        result = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True)
        return result.returncode == 0 and "IsViewable" in result.stdout

    # The stages.
    def first_start(self):
        """The player starts the downloaded program: it installs itself, finds the newer build on the platform
        and downloads it while the splash waits."""
        self.say(f"First start of version {self.version}: install, then the update to {self.next_version}")
        self.download.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(self.program, self.download)
        # Slow enough that the player sees the splash while the download runs.
        self.platform.control("update?slow_ms=1")
        self.launcher = Program(str(self.download), env=self.env, capture_stderr=True)
        self.window(SPLASH_SIZE, "the splash")
        self.window(POPUP_SIZE, "the login popup")
        wait_for(lambda: self.requests("/download/"), timeout=PAGE_WAIT, what="the download of the newer build")
        self.first_label = self.version_label()
        self.shot("first-start-downloading-update", f"splash of version {self.version} while the update downloads")
        if not self.installed.exists() or version_note(self.installed) != self.version:
            raise RoadError(f"the first start did not install version {self.version} as {self.installed}")
        self.platform.control("update?slow_ms=0")
        if self.requests("/getClientVersion")[0].rsplit("v=", 1)[1] != self.version:
            raise RoadError("the version check did not send the running version")

    def updated(self):
        """The download replaces the installed copy and starts it: the road begins again as the new version."""
        offered = self.offered.read_bytes()
        wait_for(lambda: self.installed.read_bytes() == offered, timeout=PAGE_WAIT, what="the installed copy replaced")
        wait_for(lambda: any(executable(pid) == str(self.installed) for pid in self.programs()),
                 timeout=PAGE_WAIT, what="the new version to start")
        wait_for(lambda: self.login_form_shown(), timeout=PAGE_WAIT, what="the login form of the new version")
        if version_note(self.installed) != self.next_version:
            raise RoadError(f"the installed copy is version {version_note(self.installed)}")
        if f"Update success.Current Version:{self.next_version}" not in read_update_log(self.update_log):
            raise RoadError("the update log does not tell of the update")
        if [q.rsplit("v=", 1)[1] for q in self.requests("/getClientVersion")] != [self.version, self.next_version]:
            raise RoadError("the new version did not ask for updates with its own version")
        if self.version_label() == self.first_label:
            raise RoadError("the splash shows the old version")
        self.shot("updated-login-page", f"the new version {self.next_version} on the splash, the login page shown")

    def log_in(self, account="player1", password="secret"):
        self.say("Log in")
        self.road.fill_in(account, password)
        self.shot("login-form-filled", "the login form filled in")
        self.road.submit()
        self.server_list()

    def server_list(self):
        self.road.wait_for_server_list()
        self.shot("server-list", "the server list")

    def pick_server(self):
        self.say(f"Pick the server {SERVER_NAME}")
        load = self.road.pick_server()
        if load["server"] != SERVER_NAME:
            raise RoadError(f"the game was started for {load['server']}")
        self.main = self.road.main_window()
        launcher = next(pid for pid in self.programs() if str(self.main) in
                        run("xdotool", "search", "--onlyvisible", "--pid", str(pid)).split())
        self.frame = wait_for(lambda: [p for p in self.programs() if "-frameWnd=" in " ".join(arguments(p))],
                              what="the game frame process")[0]
        self.launcher_pid = launcher
        self.road.wait_for_game_drawn(self.main)
        self.shot("main-window-game", f"the main window with the game on {SERVER_NAME}")

    def play(self):
        self.say("Play a few keys")
        x, y, w, h = geometry(self.main)
        click(x + w // 2, y + h // 2)
        key("Right", "Right", "Down", "space", "d", "d")
        expected = ["ArrowRight", "ArrowRight", "ArrowDown", "Space", "KeyD", "KeyD"]
        wait_for(lambda: [b["code"] for b in self.beacons("keydown")][-6:] == expected, what="the keys in the game")
        # For the picture only: the game draws what the keys did on frames that nothing announces.
        time.sleep(0.5)
        self.shot("game-after-keys", "the game after a few keys")

    def boss_key(self):
        self.say("Boss key: hide and show")
        key("F10")
        wait_for(lambda: not self.mapped(self.main), what="the window hidden by the boss key")
        self.shot("boss-key-hidden", "the boss key hid the game")
        key("F10")
        wait_for(lambda: self.mapped(self.main), what="the window shown again")
        wait_for(lambda: geometry(self.main) == self.work_area(), what="the layout kept")

    def full_screen(self):
        self.say("Full screen and back")
        key("F11")  # the hotkey of the window in front (the title strip's button is tested on its own)
        screen = screen_rect()
        wait_for(lambda: geometry(self.main) == screen, what="full screen")
        wait_for(lambda: (lambda b: b and (int(b[-1]["w"]), int(b[-1]["h"])) == screen[2:])(self.beacons("resize")),
                 what="the game over the whole screen")
        # For the picture only: the game draws its new size on frames that nothing announces.
        time.sleep(0.5)
        self.shot("full-screen", "full screen")
        key("F11")
        wait_for(lambda: geometry(self.main) == self.work_area(), what="back to the maximised layout")

    def clean_cache(self):
        """The clear-cache button: the mask covers the window while the worker empties the browser's disk
        cache (here with the leftovers of long play in it); the login stays, so a refresh gets the game page
        again."""
        self.say("Clear the cache")
        leftovers = self.data_folder / "webcache" / "WebKitCache" / "leftover"
        for folder in range(300):
            (leftovers / f"{folder:03d}").mkdir(parents=True, exist_ok=True)
            for name in range(100):
                (leftovers / f"{folder:03d}" / f"{name:03d}.bin").write_bytes(b"x" * 64)
        mask = self.mask_window()
        pages = self.platform.state("game")["pages"]
        click(*self.title_button(CLEAN_CACHE))
        shown = False
        deadline = time.monotonic() + 10
        while not shown and time.monotonic() < deadline:
            shown = self.mapped(mask)
        if shown:
            self.shot("mask-while-cleaning", "the mask while the cache is cleaned")
        x, y, w, h = geometry(self.main)
        run("xdotool", "mousemove", str(x + w // 2), str(y + h * 3 // 4))
        self.debug_line("临时文件夹路径为:")
        wait_for(lambda: not self.mapped(mask), what="the mask to go")
        if leftovers.exists():
            raise RoadError("the cleaning left the cache folder's files")
        if not shown:
            raise RoadError("no mask while the cache was cleaned")
        # Done, the launcher lets the web data go (nothing else can use it in the middle of a cleaning).
        self.debug_line("web data: let go")
        self.press_title_button(REFRESH)
        wait_for(lambda: self.platform.state("game")["pages"] > pages, timeout=PAGE_WAIT,
                 what="the game page after the cleaning")
        if self.platform.state("game")["refused"]:
            raise RoadError("the game page was refused after the cleaning: the login was lost")

    def mask_window(self):
        """The main window's mask: made hidden with the main window, at its own size until first shown."""
        windows = run("xdotool", "search", "--pid", str(self.launcher_pid)).split()
        for window in windows:
            try:
                if geometry(window)[2:] in ((474, 297), geometry(self.main)[2:]) and int(window) != self.main:
                    return int(window)
            except subprocess.CalledProcessError:
                pass
        raise RoadError("the main window has no mask")

    def reselect(self):
        """Re-selection ends this launcher after a confirmation and starts a fresh one, which goes straight to
        the server list: the login is kept."""
        self.say("Pick another server")
        logins = len(self.platform.state("login")["logins"])
        old, frame = self.launcher_pid, self.frame
        self.press_title_button(RESELECT)
        self.answer_box("reselect-message-box", "the message box before the server list comes again")
        wait_for(lambda: old not in self.programs() and frame not in self.programs(), timeout=20,
                 what="the old launcher and its frame to end")
        self.window(POPUP_SIZE, "the fresh login popup")
        self.server_list()
        if len(self.platform.state("login")["logins"]) != logins:
            raise RoadError("the fresh launcher asked for the login again")
        self.pick_server()

    def close_with_ok(self):
        self.say("Close")
        self.press_title_button(CLOSE)
        self.answer_box("close-message-box", "the message box before closing")
        wait_for(lambda: not self.programs(), timeout=20, what="the launcher and its frame to end")

    def uninstall(self):
        """The menu's uninstall entry: the skinned box asks, OK removes the installed program and its entries."""
        self.say("Uninstall")
        entry = self.menu_folder / f"卸载-{PRODUCT}.desktop"
        if f'Exec="{self.installed}" -u' not in entry.read_text(encoding="utf-8") and \
                f"Exec={self.installed} -u" not in entry.read_text(encoding="utf-8"):
            raise RoadError("the uninstall entry does not start the installed copy")
        self.launcher = Program(str(self.installed), "-u", env=self.env, capture_stderr=True)
        self.answer_box("uninstall-confirmation", "the uninstall asks first")
        try:
            for gone in (self.installed, self.menu_folder, self.data_folder / "res"):
                wait_for(lambda: not gone.exists(), timeout=20, what=f"{gone} to go")
            wait_for(lambda: not self.programs(), timeout=20, what="both stages of the uninstall to end")
        except AssertionError:
            lines = [self.launcher.error_lines.get() for _ in range(self.launcher.error_lines.qsize())]
            self.say("\n".join(["the uninstall's own words:"] + lines))
            raise

    def whole_road(self):
        self.first_start()
        self.updated()
        self.log_in()
        self.pick_server()
        self.play()
        self.boss_key()
        self.full_screen()
        self.clean_cache()
        self.reselect()
        self.close_with_ok()
        self.uninstall()


# The two commands.
def tour(args):
    out = Path(args.out)
    if out.exists():
        shutil.rmtree(out)
    # A desktop behind the windows, rather than the bare server's white.
    background = Path(tempfile.mkdtemp(prefix="vx-desktop-")) / "desktop.png"
    width, height = screen_rect()[2:]
    run("convert", "-size", f"{width}x{height}", "gradient:#2b4a6b-#0f1d2e", str(background))
    subprocess.run(["display", "-window", "root", str(background)], check=False)
    shutil.rmtree(background.parent)
    with Road(args.build, shots=out) as road:
        try:
            road.whole_road()
        except Exception:
            run("import", "-window", "root", str(out / "failure.png"))
            print(f"The tour failed; the screen at the failure is {out / 'failure.png'}.", file=sys.stderr)
            raise
    print(f"\nScreenshots of every stage are in {out}:")
    for name, what in road.pictures:
        print(f"  {name}  {what}")


def play(args):
    """The launcher on this desktop. The installed copy starts when it is the newest build, as its menu entry
    would; otherwise the built program, whose first start installs it and takes the update."""
    road = Road(args.build, home=Path.home(), port=DEMO_PORT)
    with road:
        print(f"The demo platform runs on http://127.0.0.1:{DEMO_PORT} (any account and password log in); "
              f"it offers version {road.next_version}.")
        newest = road.installed.exists() and road.installed.read_bytes() == road.offered.read_bytes()
        program = road.installed if newest else road.program
        how = "as its menu entry does" if newest else "it installs itself and takes the newer build"
        print(f"Starting {program} (version {version_note(program)}) with \"1\"; {how}.")
        launcher = subprocess.Popen([str(program), "1"], env=road.env)
        launcher.wait()
        # A hand-off ends the first process while the new version goes on: wait for all of them.
        # Orphans that end tell nobody but their new parent's wait, which would reap them unseen: polled.
        while descendants(keep={road.platform.process.pid}):
            time.sleep(0.3)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=("tour", "play"))
    parser.add_argument("--build", default=str(ROOT / "build"), help="the build folder")
    parser.add_argument("--out", default=str(ROOT / "build" / "tour"), help="the tour's screenshot folder")
    args = parser.parse_args()
    try:
        (tour if args.command == "tour" else play)(args)
    except KeyboardInterrupt:
        sys.exit(130)


if __name__ == "__main__":
    main()
