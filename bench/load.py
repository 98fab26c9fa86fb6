#!/usr/bin/env python3
"""A long session with our client, then a look at what it kept: memory, processes, threads, descriptors,
X windows and grabs.

    python3 bench/load.py [BUILD] [--toggles 200] [--cleanings 50] [--reselects 20] [--limit 5]

Starts the launcher (BUILD/startup/diduda-vx, argument "1", a fresh temporary HOME and XDG folders) against
the demo platform on a private display (tests/gui/with-display.sh: Xvfb, openbox, D-Bus), logs in, picks the
first server, warms up, and then runs three phases in one session:

  bosskey    TOGGLES times the global boss key (F10 by XTEST): main window unmapped, then mapped again
  cleaning   CLEANINGS times the title strip's clear-cache button, each time until the mask has gone again
  reselect   RESELECTS times the title strip's server button -> OK -> the fresh launcher's server list ->
             the first server card -> the fresh game frame's page

Before the first phase and after each one the program's processes are sampled (the launcher, the game
frame process and their WebKit helpers, found by a mark in their environment): memory (PSS, and its anon +
shmem part, which is what the program itself holds; the lowest of a few readings a second apart, since the
game page allocates and collects all the time), threads (/proc/PID/task), open descriptors by kind
(eventfd, timerfd, signalfd, inotify, sockets, pipes, files: GLib's main contexts wake through eventfds,
its timers are not observable from outside), X windows (every window in
the server's tree whose resource id belongs to the launcher's or the frame's X connection, and how many of
them are mapped), and whether another client can take the keyboard and the pointer (no grab held).

Right after the first sample the session stays untouched for CONTROL seconds and is sampled again: the game
page's web process keeps growing slowly while nobody touches anything (its own drift, measured here), so
memory is judged by what each role grew beyond that drift over the same time. After re-selects the
processes are new ones; they are compared by role (launcher, frame, the helpers of each) with those of the
start, after the same warm-up. Lazily made things (a tooltip, the mask) are made in the warm-up.

Exits 1 when the anon+shmem memory of all the processes together grew by LIMIT % or more beyond the idle
drift, or anything is left behind (a process, descriptor or X window more than at the start, a thread more
in the launcher or the game frame, a grab held); prints one table. A single role that grew by LIMIT % or
more is listed as a note: the game frame alone (about 35 MiB) settles anywhere between 33 and 41 MiB from
one untouched run to the next, more than 5 % of it, so one role's figure cannot tell a leak from that. The
WebKit helpers' thread counts are shown, not judged: their pools start and end threads on their own.
"""
import argparse
import ctypes
import ctypes.util
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request
import uuid
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
sys.path.append(str(ROOT / "tests" / "gui"))
from launcher_road import POPUP_SIZE, LauncherRoad, Screen  # noqa: E402  (the tests' road)
WITH_DISPLAY = ROOT / "tests" / "gui" / "with-display.sh"
DEMO_PLATFORM = ROOT / "tools" / "demo-platform" / "server.py"
INNER = "VX_LOAD_ON_DISPLAY"
MARK = "VX_LOAD_TAG"

BOX_SIZE = (258, 112)        # the skinned message box
BOX_OK = (86, 84)
# Title strip buttons: (distance of the left edge from the right edge, width); y = 3, height 24.
BTN_CLEAR_CACHE = (349, 85)
BTN_SERVER = (488, 59)


# ------------------------------------------------------------------------------------------------ helpers
def log(*args):
    print(time.strftime("%H:%M:%S"), *args, flush=True)


def run(*argv):
    return subprocess.run(argv, check=True, capture_output=True, text=True).stdout


def wait_for(predicate, timeout, what, interval=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise RuntimeError("timed out waiting for " + what)


class Xlib:
    """The few Xlib calls the run needs, through ctypes: XTEST key presses, structure events, grab probes."""

    KeyPress, KeyRelease, MapNotify, UnmapNotify = 2, 3, 19, 18
    StructureNotifyMask = 1 << 17
    GrabModeAsync, GrabSuccess, AlreadyGrabbed = 1, 0, 1

    def __init__(self):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        x = self.x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name, args in (("XDefaultRootWindow", [ctypes.c_void_p]),):
            getattr(x, name).restype = ctypes.c_ulong
            getattr(x, name).argtypes = args
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XKeysymToKeycode.restype = ctypes.c_ubyte
        x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x.XStringToKeysym.restype = ctypes.c_ulong
        x.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_ulong]
        x.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint, ctypes.c_int,
                                   ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
        x.XUngrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        # A window that went away between a listing and a request must not end the run.
        self._handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x.XSetErrorHandler(self._handler)
        self.d = x.XOpenDisplay(None)
        if not self.d:
            raise RuntimeError("cannot open the display")
        self.root = x.XDefaultRootWindow(self.d)
        self.fd = x.XConnectionNumber(self.d)
        self.event = ctypes.create_string_buffer(192)

    def watch(self, windows):
        for w in windows:
            self.x.XSelectInput(self.d, w, self.StructureNotifyMask)
        self.x.XSync(self.d, 0)

    def drain(self):
        while self.x.XPending(self.d):
            self.x.XNextEvent(self.d, self.event)

    def wait_event(self, kinds, windows, timeout):
        """The first (kind, window) with kind in kinds and window in windows (None: any)."""
        deadline = time.monotonic() + timeout
        while True:
            while self.x.XPending(self.d):
                self.x.XNextEvent(self.d, self.event)
                kind = ctypes.c_int.from_buffer(self.event, 0).value
                window = ctypes.c_ulong.from_buffer(self.event, 40).value
                if kind in kinds and (windows is None or window in windows):
                    return kind, window
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([self.fd], [], [], left)

    def focus(self):
        """The window with the keyboard focus: 0 for none, 1 for the one under the pointer."""
        window, revert = ctypes.c_ulong(), ctypes.c_int()
        self.x.XGetInputFocus(self.d, ctypes.byref(window), ctypes.byref(revert))
        return window.value

    def key(self, name):
        code = self.x.XKeysymToKeycode(self.d, self.x.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.d, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.d, code, 0, 0)
        self.x.XFlush(self.d)

    def grabs_free(self):
        """(keyboard, pointer): True where this client could take the grab, i.e. nobody holds one."""
        kb = self.x.XGrabKeyboard(self.d, self.root, 1, self.GrabModeAsync, self.GrabModeAsync, 0)
        if kb == self.GrabSuccess:
            self.x.XUngrabKeyboard(self.d, 0)
        ptr = self.x.XGrabPointer(self.d, self.root, 1, 0, self.GrabModeAsync, self.GrabModeAsync, 0, 0, 0)
        if ptr == self.GrabSuccess:
            self.x.XUngrabPointer(self.d, 0)
        self.x.XSync(self.d, 0)
        return kb == self.GrabSuccess, ptr == self.GrabSuccess


def windows_of(pid, visible=False):
    r = subprocess.run(["xdotool", "search"] + (["--onlyvisible"] if visible else []) + ["--pid", str(pid)],
                       capture_output=True, text=True)
    return [int(w) for w in r.stdout.split()]


def geometry(window):
    try:
        out = run("xdotool", "getwindowgeometry", "--shell", str(window))
    except subprocess.CalledProcessError:
        return None
    v = dict(line.split("=", 1) for line in out.split())
    return int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])


def is_viewable(window):
    r = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True)
    return "IsViewable" in r.stdout


def click(x, y):
    # No --sync: xdotool waits for a motion that never comes when the pointer already is there. The buttons
    # take a press once they have seen the pointer come in, so the click comes a moment later, as a
    # person's would.
    run("xdotool", "mousemove", str(x), str(y))
    time.sleep(0.2)
    run("xdotool", "click", "1")


def pixel(x, y):
    out = subprocess.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    return tuple(out[:3])


# Window ids carry the X connection that made them in their top bits (the server's default of 256
# clients leaves 21 bits for the connection's own numbering).
CLIENT_SHIFT = 21


def server_windows():
    """{window id: viewable} of every window in the server's tree."""
    out = run("xwininfo", "-root", "-tree")
    return [int(m.group(1), 16) for m in re.finditer(r"^\s+(0x[0-9a-f]+)", out, re.M)]


# ------------------------------------------------------------------------------------------------ processes
def read(path, mode="r"):
    try:
        with open(path, mode) as f:
            return f.read()
    except OSError:
        return None


def stat(pid):
    s = read("/proc/%d/stat" % pid, "rb")
    if not s:
        return None
    f = s[s.rindex(b")") + 2:].split()
    return int(f[1]), f[0].decode()   # ppid, state


def tagged(tag):
    """{pid: (ppid, state)} of every process carrying MARK=tag in its environment."""
    found = {}
    needle = ("%s=%s" % (MARK, tag)).encode()
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        pid = int(name)
        env = read("/proc/%d/environ" % pid, "rb")
        if env and needle in env.split(b"\0"):
            st = stat(pid)
            if st:
                found[pid] = st
    return found


def is_frame(pid):
    return b"-frameWnd=" in (read("/proc/%d/cmdline" % pid, "rb") or b"")


def comm(pid):
    return (read("/proc/%d/comm" % pid) or "?").strip()


def role(pid, procs):
    """launcher, frame, or a helper with the one it serves (launcher/WebKitNetworkProcess, ...)."""
    name = comm(pid)
    if name.startswith("diduda-vx"):
        return "frame" if is_frame(pid) else "launcher"
    parent = procs.get(pid, (0,))[0]
    return (role(parent, procs) if parent in procs else "?") + "/" + name


def memory(pid):
    """(PSS, anon+shmem PSS) in kB."""
    text = read("/proc/%d/smaps_rollup" % pid) or ""
    v = {}
    for line in text.splitlines():
        k, _, rest = line.partition(":")
        if k in ("Pss", "Pss_Anon", "Pss_Shmem"):
            v[k] = int(rest.split()[0])
    return v.get("Pss", 0), v.get("Pss_Anon", 0) + v.get("Pss_Shmem", 0)


FD_KINDS = ("eventfd", "timerfd", "signalfd", "inotify", "socket", "pipe", "file", "other")


def fd_kinds(pid):
    kinds = dict.fromkeys(FD_KINDS, 0)
    try:
        names = os.listdir("/proc/%d/fd" % pid)
    except OSError:
        return kinds
    for n in names:
        try:
            target = os.readlink("/proc/%d/fd/%s" % (pid, n))
        except OSError:
            continue
        if target.startswith("anon_inode:"):
            kind = target[11:].strip("[]")
            kinds[kind if kind in kinds else "other"] += 1
        elif target.startswith("socket:"):
            kinds["socket"] += 1
        elif target.startswith("pipe:"):
            kinds["pipe"] += 1
        else:
            kinds["file"] += 1
    return kinds


def threads(pid):
    try:
        return len(os.listdir("/proc/%d/task" % pid))
    except OSError:
        return 0


# ------------------------------------------------------------------------------------------------ the session
class Session:
    def __init__(self, args, workdir):
        self.args = args
        self.tag = uuid.uuid4().hex
        self.home = os.path.join(workdir, "home")
        os.makedirs(self.home)
        self.branding = os.path.join(self.home, "branding.txt")
        self.platform_log = open(os.path.join(workdir, "platform.log"), "wb")
        self.platform = subprocess.Popen([sys.executable, str(DEMO_PLATFORM), "--port", "0", "--quiet",
                                          "--branding-out", self.branding], stdout=subprocess.PIPE,
                                         stderr=self.platform_log, text=True)
        line = self.platform.stdout.readline()
        if not line.strip().isdigit():
            raise RuntimeError("the demo platform did not start: %r" % line)
        self.base = "http://127.0.0.1:%d" % int(line)
        self.env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, "data"),
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"), DIDUDA_VX_BRANDING=self.branding,
                        DIDUDA_VX_UNINSTALL_DIR=os.path.join(self.home, "uninstall"), DIDUDA_VX_DEBUG="1")
        self.env[MARK] = self.tag
        self.log_path = os.path.join(workdir, "launcher.log")
        self.launcher_log = open(self.log_path, "ab")
        self.x = Xlib()
        self.first = None
        self.launcher = self.frame = self.main = self.mask = None
        self.latencies = []
        self.masks_seen = 0
        self.seen = set()   # every launcher pid met, so that a fresh one is told apart

    # The demo platform.
    def control(self, what):
        with urllib.request.urlopen(self.base + "/control/" + what, timeout=10) as answer:
            return answer.read().decode("utf-8")

    def state(self, side):
        return json.loads(self.control(side + "/state"))

    def login_page_requests(self):
        return sum(1 for line in self.control("requests").splitlines() if line.startswith("/login/mac/"))

    def game_loads(self):
        return sum(1 for b in self.state("game")["beacons"] if b.get("event") == "load")

    # Processes.
    def procs(self):
        return tagged(self.tag)

    def reap(self):
        """Launchers that a re-select started are re-parented to this process (a sub-reaper): reap them."""
        while True:
            try:
                pid, _ = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                return
            if pid == 0:
                return

    def launchers(self):
        return [pid for pid, st in self.procs().items() if comm(pid).startswith("diduda-vx") and not is_frame(pid)
                and st[1] != "Z"]

    def frames(self):
        return [pid for pid, st in self.procs().items() if comm(pid).startswith("diduda-vx") and is_frame(pid)
                and st[1] != "Z"]

    # The road.
    def start(self):
        self.first = subprocess.Popen([self.args.launcher, "1"], env=self.env, cwd=self.home,
                                      stdin=subprocess.DEVNULL, stdout=self.launcher_log, stderr=self.launcher_log)
        self.launcher = self.first.pid
        self.seen.add(self.launcher)

    def road(self):
        """The steps of the tests' road for the launcher of the moment."""
        return LauncherRoad(Screen(), self.control, lambda: [self.launcher], failure=RuntimeError, page_wait=120)

    def log_in(self):
        wait_for(lambda: self.login_page_requests() > 0, 120, "the login page")
        self.road().log_in("player1")

    def pick_server(self):
        self.road().pick_server()
        self.frame = wait_for(lambda: (lambda f: f[0] if len(f) == 1 else None)(self.frames()), 20,
                              "one game frame process")

        def main_window():
            for w in windows_of(self.launcher, visible=True):
                g = geometry(w)
                if g and g[2] > POPUP_SIZE[0]:
                    return w
            return None
        self.main = wait_for(main_window, 20, "the main window")
        wait_for(lambda: geometry(self.main)[3] > 700, 20, "the maximised layout")
        self.x.watch([self.main])

    def title_button(self, button):
        x, y, w, _ = geometry(self.main)
        from_right, width = button
        return x + w - from_right + width // 2, y + 15

    # The three actions.
    def toggle_boss_key(self):
        """F10 twice: the main window unmapped, then mapped again; answers the two latencies in s.

        When the window that had the keyboard focus goes, the server drops the focus until the window manager
        gives it to another window; a key pressed in between goes nowhere, not even to a grab on the root
        window. A person never presses that fast, so each press comes PAUSE ms after the last change, and
        once some window has the focus."""
        times = []
        for kind, what in ((Xlib.UnmapNotify, "hide"), (Xlib.MapNotify, "show again")):
            time.sleep(self.args.pause / 1000)
            focus = wait_for(self.x.focus, 5, "a window with the keyboard focus", interval=0.005)
            self.x.drain()
            t = time.monotonic()
            self.x.key("F10")
            if not self.x.wait_event({kind}, {self.main}, 20):
                log("focus at the press", hex(focus))
                raise RuntimeError("the boss key did not %s the main window (focus %#x)" % (what, self.x.focus()))
            times.append(time.monotonic() - t)
        self.latencies.append(times)
        return times

    def cleanings_logged(self):
        with open(self.log_path, "rb") as f:
            return f.read().count("临时文件夹路径为:".encode())

    def clean_cache(self):
        """The clear-cache button, then the cleaning's line in the log and the mask gone again. A quick
        cleaning hides the mask before the window manager has mapped it: then it never shows at all."""
        logged = self.cleanings_logged()
        if not self.mask:
            click(*self.title_button(BTN_CLEAR_CACHE))
            size = geometry(self.main)[2:]
            wait_for(lambda: self.cleanings_logged() > logged, 60, "the cache cleaning")

            # The first time: the mask is made hidden and gets its size when it is shown; it is the window
            # of the main window's size.
            def mask():
                found = [w for w in windows_of(self.launcher) if w != self.main and (geometry(w) or (0,))[2:] == size]
                return found[0] if len(found) == 1 else None
            self.mask = wait_for(mask, 10, "the mask window")
            self.x.watch([self.mask])
        else:
            self.x.drain()
            click(*self.title_button(BTN_CLEAR_CACHE))
            wait_for(lambda: self.cleanings_logged() > logged, 60, "the cache cleaning")
        # Gone: not mapped, and no map for a moment.
        deadline = time.monotonic() + 60
        while True:
            if self.x.wait_event({Xlib.MapNotify}, {self.mask}, 0.3):
                self.masks_seen += 1
                if not self.x.wait_event({Xlib.UnmapNotify}, {self.mask}, 60):
                    raise RuntimeError("the mask stayed")
            elif not is_viewable(self.mask):
                return
            if time.monotonic() > deadline:
                raise RuntimeError("the mask stayed")

    def reselect(self):
        old_launcher, old_frame = self.launcher, self.frame
        requests = self.login_page_requests()
        click(*self.title_button(BTN_SERVER))

        def box():
            for w in windows_of(old_launcher, visible=True):
                g = geometry(w)
                if g and g[2:] == BOX_SIZE:
                    return g
            return None
        x, y, _, _ = wait_for(box, 10, "the message box")
        click(x + BOX_OK[0], y + BOX_OK[1])

        def ended(pid):
            self.reap()
            st = stat(pid)
            return st is None or st[1] == "Z"
        wait_for(lambda: ended(old_launcher), 20, "the old launcher to end")
        wait_for(lambda: ended(old_frame), 20, "the old game frame to end")
        self.launcher = wait_for(lambda: next((p for p in self.launchers() if p not in self.seen), None), 20,
                                 "a fresh launcher")
        self.seen.add(self.launcher)
        self.frame = self.main = self.mask = None
        # A live session goes straight to the server list.
        wait_for(lambda: self.login_page_requests() > requests, 40, "a fresh login page")
        self.road().wait_for_server_list()
        self.pick_server()

    def warm_up(self):
        """Makes what is made once on first use (the mask, a tooltip), then lets the page settle."""
        self.toggle_boss_key()
        self.clean_cache()
        run("xdotool", "mousemove", "640", "500")
        time.sleep(self.args.warm_up)

    # Readings.
    def sample(self, what):
        """Per role, over a few readings a second apart: memory, processes, threads, descriptors; X windows
        per connection; grabs. The game page allocates and collects all the time, so memory is its floor
        over the readings, and counts that come and go (helper threads, sockets) are kept as their lowest
        and highest value: something is left behind when the lowest after a phase exceeds the highest at
        the start."""
        time.sleep(self.args.settle)
        self.reap()
        t = time.monotonic()
        readings = []
        for i in range(self.args.readings):
            if i:
                time.sleep(1.0)
            procs = self.procs()
            by_role = {}
            for pid, st in procs.items():
                r = role(pid, procs)
                e = by_role.setdefault(r, {"pss": 0, "own": 0, "procs": 0, "zombies": 0, "threads": 0,
                                           "fds": dict.fromkeys(FD_KINDS, 0)})
                if st[1] == "Z":
                    e["zombies"] += 1
                    continue
                pss, own = memory(pid)
                e["pss"] += pss
                e["own"] += own
                e["procs"] += 1
                e["threads"] += threads(pid)
                for k, v in fd_kinds(pid).items():
                    e["fds"][k] += v
            readings.append(by_role)
        roles = {}
        for r in sorted(set().union(*readings)):
            got = [x.get(r) for x in readings if r in x]
            e = roles[r] = {"pss": min(g["pss"] for g in got), "own": min(g["own"] for g in got)}
            for k in ("procs", "zombies", "threads"):
                e[k] = [min(g[k] for g in got), max(g[k] for g in got)]
            e["fds"] = {k: [min(g["fds"][k] for g in got), max(g["fds"][k] for g in got)] for k in FD_KINDS}
        # X windows by connection: the launcher's and the frame's, told by a top-level of each.
        clients = {}
        for name, pid in (("launcher", self.launcher), ("frame", self.frame)):
            for w in windows_of(pid):
                clients[w >> CLIENT_SHIFT] = name
        wins = {"launcher": [0, 0], "frame": [0, 0]}
        for w in server_windows():
            name = clients.get(w >> CLIENT_SHIFT)
            if name:
                wins[name][0] += 1
                wins[name][1] += is_viewable(w)
        for name, (count, mapped) in wins.items():
            if name in roles:
                roles[name]["xwindows"] = count
                roles[name]["xmapped"] = mapped
        keyboard, pointer = self.x.grabs_free()
        log("sample %s: %d processes, %.1f MiB anon+shmem" % (
            what, sum(e["procs"][1] for e in roles.values()), sum(e["own"] for e in roles.values()) / 1024))
        return {"what": what, "t": (t + time.monotonic()) / 2, "roles": roles, "keyboard_free": keyboard,
                "pointer_free": pointer}

    def close(self):
        procs = self.procs()
        for pid in procs:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        for _ in range(50):
            self.reap()
            if not [p for p, st in self.procs().items() if st[1] != "Z"]:
                break
            time.sleep(0.1)
        self.reap()
        self.platform.terminate()
        try:
            self.platform.wait(10)
        except subprocess.TimeoutExpired:
            self.platform.kill()
        self.platform_log.close()
        self.launcher_log.close()


# ------------------------------------------------------------------------------------------------ the report
def span(v):
    return str(v[0]) if v[0] == v[1] else "%d-%d" % tuple(v)


def drift_rates(start, idle):
    """kB/s by which each role's memory grew while nobody touched anything (never below 0)."""
    dt = idle["t"] - start["t"]
    return {r: max(0.0, (e["own"] - start["roles"][r]["own"]) / dt) for r, e in idle["roles"].items()
            if r in start["roles"]}


def compare(start, later, limit, rates):
    """Rows of the table for one later sample, and the problems it shows. Memory is judged by what it grew
    beyond the idle drift over the same time (later["drift_s"])."""
    rows, problems, notes = [], [], []
    names = sorted(set(start["roles"]) | set(later["roles"]), key=lambda r: (r.count("/"), r))
    total0 = sum(e["own"] for e in start["roles"].values())
    total1 = sum(e["own"] for e in later["roles"].values())
    expected_total = [0.0]
    empty = {"procs": [0, 0], "zombies": [0, 0], "threads": [0, 0], "fds": {k: [0, 0] for k in FD_KINDS},
             "pss": 0, "own": 0}
    for r in names:
        a, b = start["roles"].get(r, empty), later["roles"].get(r, empty)
        growth = (b["own"] - a["own"]) * 100.0 / a["own"] if a["own"] else (0.0 if not b["own"] else 100.0)
        expected = a["own"] + rates.get(r, 0.0) * later["drift_s"]
        beyond = (b["own"] - expected) * 100.0 / a["own"] if a["own"] else growth
        expected_total[0] += expected
        fds0 = [sum(v[i] for v in a["fds"].values()) for i in (0, 1)]
        fds1 = [sum(v[i] for v in b["fds"].values()) for i in (0, 1)]
        extra = {k: b["fds"][k][0] - a["fds"][k][1] for k in FD_KINDS if b["fds"][k][0] > a["fds"][k][1]}
        rows.append((later["what"], r, a["own"] / 1024, b["own"] / 1024, growth, beyond, b["pss"] / 1024,
                     "%s / %s" % (span(a["procs"]), span(b["procs"])),
                     "%s / %s" % (span(a["threads"]), span(b["threads"])),
                     "%s / %s" % (span(fds0), span(fds1)), ", ".join("%s +%d" % kv for kv in extra.items()),
                     "%s / %s" % (a.get("xwindows", "-"), b.get("xwindows", "-")),
                     "%s / %s" % (a.get("xmapped", "-"), b.get("xmapped", "-"))))
        if beyond >= limit:
            notes.append("%s: %s grew by %.1f %% (%.1f %% beyond its idle drift)" % (later["what"], r, growth,
                                                                                   beyond))
        for key in ("procs", "zombies", "threads"):
            if key == "threads" and "/" in r:
                continue
            if b[key][0] > a[key][1]:
                problems.append("%s: %s has %d %s, at most %d at the start" % (later["what"], r, b[key][0], key,
                                                                                a[key][1]))
        for k, v in extra.items():
            problems.append("%s: %s holds %d more %s descriptors" % (later["what"], r, v, k))
        for key in ("xwindows", "xmapped"):
            if key in a and b.get(key, 0) > a[key]:
                problems.append("%s: %s has %d X windows (%s), %d at the start" % (later["what"], r, b[key], key,
                                                                                    a[key]))
    growth = (total1 - total0) * 100.0 / total0
    beyond = (total1 - expected_total[0]) * 100.0 / total0
    rows.append((later["what"], "total", total0 / 1024, total1 / 1024, growth, beyond,
                 sum(e["pss"] for e in later["roles"].values()) / 1024, "", "", "", "", "", ""))
    if beyond >= limit:
        problems.append("%s: the total grew by %.1f %% (%.1f %% beyond the idle drift)" % (later["what"], growth,
                                                                                         beyond))
    for key in ("keyboard", "pointer"):
        if not later[key + "_free"]:
            problems.append("%s: a %s grab is held" % (later["what"], key))
    return rows, problems, notes


def counts_left(start, later):
    """The problems of later that are counts (processes, threads, descriptors, X windows, grabs)."""
    later = dict(later, drift_s=0.0)
    return compare(start, later, float("inf"), {})[1]


def table(start, samples, limit, rates):
    out = ["", "| after | role | MiB at start | MiB after | growth % | beyond idle drift % | PSS MiB after | procs"
           " | threads | fds | fd change | X windows | X mapped |", "|---" * 13 + "|"]
    problems, notes = [], []
    for later in samples:
        rows, p, n = compare(start, later, limit, rates)
        problems += p
        notes += n
        for row in rows:
            out.append("| %s | %s | %.1f | %.1f | %+.1f | %+.1f | %.1f | %s | %s | %s | %s | %s | %s |" % row)
    out.append("idle drift (MiB/min, untouched for %.0f s after the start): %s" % (
        samples[0]["t"] - start["t"], ", ".join("%s %.2f" % (r, v * 60 / 1024) for r, v in sorted(rates.items()))))
    out.append("(MiB: anon+shmem PSS, the lowest of the readings; beyond idle drift: the growth minus what the"
               " role grew untouched over as long (re-selects: none, their processes are as old as those at the"
               " start); procs, threads, fds: at the start / after, lowest-highest over the readings; fd change:"
               " kinds whose lowest after exceeds the highest at the start; X windows: all windows of the role's X"
               " connection / those mapped; after re-selects the processes are new ones, compared by role)")
    grabs = ["%s: keyboard %s, pointer %s" % (s["what"], "free" if s["keyboard_free"] else "GRABBED",
                                               "free" if s["pointer_free"] else "GRABBED") for s in [start] + samples]
    out.append("grabs: " + "; ".join(grabs))
    if notes:
        out.append("single roles that grew by %g %% or more (not judged alone, see --help): %s" % (limit, "; ".join(notes)))
    return "\n".join(out), problems


# ------------------------------------------------------------------------------------------------ main
def set_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_CHILD_SUBREAPER = 36
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def settled_sample(session, start, what, args):
    """A sample; when it shows more of something than the start, another one RECHECK seconds later, so that
    a helper thread or a connection that is about to go is not taken for one left behind."""
    later = session.sample(what)
    if counts_left(start, later):
        log("more than at the start: %s; again in %.0f s" % ("; ".join(counts_left(start, later)), args.recheck))
        time.sleep(args.recheck)
        later = session.sample(what)
    return later


def run_load(args):
    set_subreaper()
    workdir = tempfile.mkdtemp(prefix="vx-load-")
    session = Session(args, workdir)
    t0 = time.monotonic()
    timings = {}
    try:
        log("start: launcher", args.launcher, "on", os.environ.get("DISPLAY"))
        session.start()
        session.road().popup()
        session.log_in()
        session.pick_server()
        log("in the game; warm-up")
        session.warm_up()
        start = session.sample("start")
        time.sleep(args.control)
        idle = settled_sample(session, start, "untouched %.0f s" % args.control, args)
        idle["drift_s"] = idle["t"] - start["t"]
        samples = [idle]

        t = time.monotonic()
        for i in range(args.toggles):
            session.toggle_boss_key()
        timings["bosskey"] = time.monotonic() - t
        log("%d boss-key toggles in %.0f s" % (args.toggles, timings["bosskey"]))
        samples.append(settled_sample(session, start, "%d boss key" % args.toggles, args))
        samples[-1]["drift_s"] = samples[-1]["t"] - start["t"]

        t = time.monotonic()
        for i in range(args.cleanings):
            session.clean_cache()
        timings["cleaning"] = time.monotonic() - t
        log("%d cache cleanings in %.0f s" % (args.cleanings, timings["cleaning"]))
        run("xdotool", "mousemove", "640", "500")
        samples.append(settled_sample(session, start, "%d cleanings" % args.cleanings, args))
        samples[-1]["drift_s"] = samples[-1]["t"] - start["t"]

        t = time.monotonic()
        for i in range(args.reselects):
            session.reselect()
            log("re-select %d: launcher %d, frame %d" % (i + 1, session.launcher, session.frame))
        timings["reselect"] = time.monotonic() - t
        log("%d re-selects in %.0f s" % (args.reselects, timings["reselect"]))
        session.warm_up()
        samples.append(settled_sample(session, start, "%d re-selects" % args.reselects, args))
        samples[-1]["drift_s"] = 0.0
    except Exception:
        shot = os.path.join(tempfile.gettempdir(), "vx-load-failure.png")
        subprocess.run(["import", "-window", "root", shot], check=False)
        log("failed; the screen is in", shot, "and the launcher's log in", session.log_path)
        session.close()
        raise
    session.close()
    rates = drift_rates(start, idle)
    text, problems = table(start, samples, args.limit, rates)
    print(text)
    print("phases: " + ", ".join("%s %.0f s" % kv for kv in timings.items())
          + "; whole run %.0f s" % (time.monotonic() - t0))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"start": start, "samples": samples, "timings": timings, "problems": problems}, f, indent=1)
    if problems:
        print("\nLEFT BEHIND OR GROWN:\n  " + "\n  ".join(problems))
        return 1
    print("\nnothing left behind; growth under %g %%" % args.limit)
    shutil.rmtree(workdir, ignore_errors=True)
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("build", nargs="?", default=str(ROOT / "build"), help="the build folder (default: build)")
    ap.add_argument("--launcher", help="the program (default: BUILD/startup/diduda-vx)")
    ap.add_argument("--toggles", type=int, default=200, help="boss-key toggles, each a hide and a show (200)")
    ap.add_argument("--cleanings", type=int, default=50, help="cache cleanings (50)")
    ap.add_argument("--reselects", type=int, default=20, help="server re-selects (20)")
    ap.add_argument("--limit", type=float, default=5.0, help="allowed memory growth in %% (5)")
    ap.add_argument("--warm-up", type=float, default=45.0,
                    help="seconds the game runs untouched before the first sample and the last (45)")
    ap.add_argument("--control", type=float, default=60.0,
                    help="seconds untouched after the first sample, to measure the idle drift (60)")
    ap.add_argument("--pause", type=float, default=100, help="ms between a change and the next boss key (100)")
    ap.add_argument("--recheck", type=float, default=20.0,
                    help="seconds before a second look when a sample shows more than the start (20)")
    ap.add_argument("--settle", type=float, default=3.0, help="seconds to wait before a sample (3)")
    ap.add_argument("--readings", type=int, default=8, help="readings per sample, 1 s apart (8)")
    ap.add_argument("--json", help="write every figure here")
    args = ap.parse_args()
    args.launcher = os.path.abspath(args.launcher or os.path.join(args.build, "startup", "diduda-vx"))
    if not os.access(args.launcher, os.X_OK):
        sys.exit("%s is missing: build the project first" % args.launcher)
    if os.environ.get(INNER) != "1":
        # A private display for the whole run; this script again inside it.
        env = dict(os.environ, **{INNER: "1"})
        return subprocess.run([str(WITH_DISPLAY), sys.executable, os.path.abspath(__file__)] + sys.argv[1:],
                              env=env).returncode
    return run_load(args)


if __name__ == "__main__":
    sys.exit(main())
