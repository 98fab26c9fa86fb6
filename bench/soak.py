#!/usr/bin/env python3
"""soak.py - a long session on a busy page: our client and a bare WebKitGTK window side by side, sampled
every minute for memory, descriptors, threads and X windows.

    python3 bench/soak.py [--build build] [--minutes 30] [--warm-up 120] [--json F] [--markdown F]
    python3 bench/soak.py --from-json F        the verdict and the markdown report again from a run's JSON

The page (bench/soak/: the peers harness's canvas game plus soak.js) animates a canvas on every frame,
keeps a WebSocket to the bench's own loopback server (port 0) with messages both ways every 250 ms, and
counts the keydowns that reach it. Both contenders play it at the same time, each on an X server of its
own (Xvfb 1280x800, openbox, a private D-Bus session bus, as the peers harness makes them):

  diduda-vx   our launcher (BUILD/startup/diduda-vx 1) against the demo platform, logged in, the first
              server picked; the platform's server list leads to the soak page
  bare        BUILD/tests/vx_oracle_bare_window on the same page, with WEBKIT_DISABLE_COMPOSITING_MODE=1
              (our client draws without compositing where there is no GPU, as here)

Same time rather than taking turns, so that both see the same half hour of the machine (other work on it
comes and goes); two X servers rather than one, so that neither window covers the other and each gets its
own key press a second (XTEST) without moving the focus between them.

Every process of each contender is found by its process tree (the started process and its descendants, plus
any process that carries the launch's mark in its environment, for those that left the tree) and classed
by its place in it: the user-interface processes (ours: the launcher, and the game frame, the same program
below it; the bare window's one), and below each its WebKit web and network processes and the sandbox's
helpers (bubblewrap, the D-Bus proxy), told apart by their executable.

Each minute, for every process: memory from /proc/PID/smaps_rollup (anon+shmem PSS, the memory the process
holds itself and judged here; PSS and RSS are kept too), open descriptors (/proc/PID/fd), threads
(/proc/PID/task), and the X windows it owns: the X server's own count of WINDOW resources per client
(the X-Resource extension, libXRes), each client tied to its process by the PID the server gives for it.
Memory is the lowest of READINGS readings a second apart (the page allocates and collects all the time);
the counts come from the same reading.

Verdict: our total anon+shmem growth (last sample against the first one after the warm-up, in %) within
the bare window's own growth plus 5 points; and no growth in our descriptors, threads or X windows (the
lowest of the last three samples of each process kind against the first), and every key press counted by
our page. The key presses and the WebSocket messages are counted, both ways, for both. Needs libXRes
(Debian: libxres1) besides what the peers harness needs.
"""
import argparse
import base64
import ctypes
import ctypes.util
import hashlib
import http.server
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SOAK_DIR = os.path.join(HERE, "soak")
sys.path.insert(0, os.path.join(HERE, "peers"))
import client  # noqa: E402
import peers  # noqa: E402
import serve  # noqa: E402

GAME_DIR = os.path.join(HERE, "peers", "game")
WS_GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
CANVAS = (640, 400)   # a point on the page's canvas in either window, maximised on 1280x800
KEY = "Right"


def log(*args):
    print(time.strftime("%H:%M:%S"), *args, flush=True)


# ------------------------------------------------------------------------------------------------ the page's server
class Traffic:
    """What each page's WebSocket carried, by tag: messages and bytes each way, and the page's own counts."""

    def __init__(self):
        self.lock = threading.Lock()
        self.by_tag = {}

    def add(self, tag, **kw):
        with self.lock:
            e = self.by_tag.setdefault(tag, {"to_page": 0, "from_page": 0, "bytes_to_page": 0, "bytes_from_page": 0,
                                             "connections": 0, "page": {}})
            for k, v in kw.items():
                if k == "page":
                    e["page"] = v
                else:
                    e[k] += v

    def get(self, tag):
        with self.lock:
            e = self.by_tag.get(tag, {})
            return json.loads(json.dumps(e))


def ws_frame(payload, opcode=1):
    n = len(payload)
    head = bytes([0x80 | opcode])
    if n < 126:
        head += bytes([n])
    elif n < 65536:
        head += bytes([126]) + struct.pack(">H", n)
    else:
        head += bytes([127]) + struct.pack(">Q", n)
    return head + payload


def ws_read(rfile):
    """(opcode, payload) of the next frame from the page (masked, as a browser's are), or None at the end."""
    head = rfile.read(2)
    if len(head) < 2:
        return None
    n = head[1] & 0x7F
    if n == 126:
        n = struct.unpack(">H", rfile.read(2))[0]
    elif n == 127:
        n = struct.unpack(">Q", rfile.read(8))[0]
    mask = rfile.read(4) if head[1] & 0x80 else b"\0\0\0\0"
    data = rfile.read(n)
    if len(data) < n:
        return None
    return head[0] & 0x0F, bytes(b ^ mask[i % 4] for i, b in enumerate(data))


def make_handler(recorder, traffic, period, deadline, limit):
    base = serve.make_handler(recorder)

    class Handler(base):
        """The harness's handler (page, assets, beacons) over bench/soak/ then the game's folder, plus /ws."""

        def __init__(self, *a, **kw):
            http.server.SimpleHTTPRequestHandler.__init__(self, *a, directory=SOAK_DIR, **kw)

        def translate_path(self, path):
            own = super().translate_path(path)
            return own if os.path.exists(own) else own.replace(SOAK_DIR, GAME_DIR, 1)

        def do_GET(self):
            url = urllib.parse.urlsplit(self.path)
            if url.path == "/ws" and self.headers.get("Upgrade", "").lower() == "websocket":
                self.websocket(dict(urllib.parse.parse_qsl(url.query)).get("tag", ""))
            else:
                super().do_GET()

        def websocket(self, tag):
            accept = base64.b64encode(hashlib.sha1((self.headers["Sec-WebSocket-Key"] + WS_GUID).encode()).digest())
            self.send_response(101)
            self.send_header("Upgrade", "websocket")
            self.send_header("Connection", "Upgrade")
            self.send_header("Sec-WebSocket-Accept", accept.decode())
            http.server.BaseHTTPRequestHandler.end_headers(self)
            self.wfile.flush()
            self.close_connection = True
            traffic.add(tag, connections=1)
            done = threading.Event()
            send_lock = threading.Lock()

            def reader():
                while not done.is_set():
                    try:
                        frame = ws_read(self.rfile)
                    except OSError:
                        frame = None
                    if frame is None or frame[0] == 8:
                        break
                    if frame[0] == 1:
                        try:
                            page = json.loads(frame[1])
                        except ValueError:
                            continue
                        page.pop("moves", None)
                        traffic.add(tag, from_page=1, bytes_from_page=len(frame[1]), page=page)
                done.set()

            threading.Thread(target=reader, daemon=True).start()
            # The server's side stops by itself: after LIMIT messages or at the deadline, whichever comes first.
            seq = 0
            while seq < limit and not done.wait(period) and time.monotonic() < deadline:
                seq += 1
                units = [{"id": i, "x": (seq * 7 + i * 31) % 960, "y": (seq * 3 + i * 17) % 540, "hp": 100 - i}
                         for i in range(24)]
                payload = json.dumps({"seq": seq, "t": time.monotonic(), "units": units,
                                      "chat": "player%d says hello %d" % (seq % 7, seq)}).encode()
                try:
                    with send_lock:
                        self.connection.sendall(ws_frame(payload))
                except OSError:
                    break
                traffic.add(tag, to_page=1, bytes_to_page=len(payload))
            try:
                self.connection.sendall(ws_frame(b"\x03\xe8", opcode=8))
            except OSError:
                pass
            done.set()

    return Handler


class SoakServer:
    """The page and its WebSocket on 127.0.0.1, a free port; url(tag) as the harness's server has it."""

    def __init__(self, seconds, period=0.25):
        self.recorder = serve.Recorder()
        self.traffic = Traffic()
        limit = int(seconds / period) + 100
        handler = make_handler(self.recorder, self.traffic, period, time.monotonic() + seconds, limit)
        self.httpd = serve._Server(("127.0.0.1", 0), handler)
        self.port = self.httpd.server_address[1]
        self.messages = limit
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)

    def url(self, tag):
        return "http://127.0.0.1:%d/index.html?tag=%s&messages=%d" % (self.port, urllib.parse.quote(tag),
                                                                     self.messages)

    def start(self):
        self.thread.start()
        return self

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


# ------------------------------------------------------------------------------------------------ X
class XResClientIdSpec(ctypes.Structure):
    _fields_ = [("client", ctypes.c_ulong), ("mask", ctypes.c_uint)]


class XResClientIdValue(ctypes.Structure):
    _fields_ = [("spec", XResClientIdSpec), ("length", ctypes.c_long), ("value", ctypes.c_void_p)]


class XResType(ctypes.Structure):
    _fields_ = [("resource_type", ctypes.c_ulong), ("count", ctypes.c_uint)]


class XDisplay:
    """One X server: XTEST key presses, and every client's resources by its PID (X-Resource extension)."""

    PID_MASK = 2

    def __init__(self, name):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.xres = ctypes.CDLL(ctypes.util.find_library("XRes") or "libXRes.so.1")
        x = self.x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XKeysymToKeycode.restype = ctypes.c_ubyte
        x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x.XStringToKeysym.restype = ctypes.c_ulong
        x.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XGetAtomName.restype = ctypes.c_void_p
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        r = self.xres
        ids = ctypes.POINTER(ctypes.POINTER(XResClientIdValue))
        r.XResQueryClientIds.argtypes = [ctypes.c_void_p, ctypes.c_long, ctypes.POINTER(XResClientIdSpec),
                                         ctypes.POINTER(ctypes.c_long), ids]
        r.XResClientIdsDestroy.argtypes = [ctypes.c_long, ctypes.POINTER(XResClientIdValue)]
        r.XResGetClientPid.argtypes = [ctypes.POINTER(XResClientIdValue)]
        r.XResGetClientPid.restype = ctypes.c_int
        r.XResQueryClientResources.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_int),
                                               ctypes.POINTER(ctypes.POINTER(XResType))]
        self.d = x.XOpenDisplay(name.encode())
        if not self.d:
            raise RuntimeError("cannot open the display " + name)
        self.atoms = {}

    def key(self, name):
        code = self.x.XKeysymToKeycode(self.d, self.x.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.d, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.d, code, 0, 0)
        self.x.XFlush(self.d)

    def atom(self, a):
        if a not in self.atoms:
            p = self.x.XGetAtomName(self.d, a)
            self.atoms[a] = ctypes.string_at(p).decode() if p else str(a)
            if p:
                self.x.XFree(p)
        return self.atoms[a]

    def resources_by_pid(self):
        """{pid: {"WINDOW": n, "PIXMAP": n, ..., "clients": n}} of every client the server knows a PID for."""
        spec = XResClientIdSpec(0, self.PID_MASK)
        count, ids = ctypes.c_long(), ctypes.POINTER(XResClientIdValue)()
        # XResQueryClientIds answers Success (0), XResQueryClientResources a true value when it worked.
        if self.xres.XResQueryClientIds(self.d, 1, ctypes.byref(spec), ctypes.byref(count), ctypes.byref(ids)) != 0:
            raise RuntimeError("the X server has no X-Resource extension")
        out = {}
        try:
            for i in range(count.value):
                pid = self.xres.XResGetClientPid(ctypes.byref(ids[i]))
                if pid <= 0:
                    continue
                n, types = ctypes.c_int(), ctypes.POINTER(XResType)()
                if not self.xres.XResQueryClientResources(self.d, ids[i].spec.client, ctypes.byref(n),
                                                          ctypes.byref(types)):
                    continue
                e = out.setdefault(pid, {"clients": 0})
                e["clients"] += 1
                for j in range(n.value):
                    name = self.atom(types[j].resource_type)
                    e[name] = e.get(name, 0) + types[j].count
                if types:
                    self.x.XFree(types)
        finally:
            self.xres.XResClientIdsDestroy(count, ids)
        return out


# ------------------------------------------------------------------------------------------------ processes
def exe_name(pid):
    try:
        return os.path.basename(os.readlink("/proc/%d/exe" % pid)).replace(" (deleted)", "")
    except OSError:
        return "?"


def kind_of(pid, members, root, root_kind):
    """The process's place in the tree: its user-interface process (the root, or the same program below it:
    our game frame), and what a helper is to that one."""
    if pid == root:
        return root_kind
    ui_exe, exe = exe_name(root), exe_name(pid)
    if exe == ui_exe:
        return "frame"
    owner, parent = None, members.get(pid, (0,))[0]
    while parent in members:
        if parent == root or exe_name(parent) == ui_exe:
            owner = kind_of(parent, members, root, root_kind)
            break
        parent = members[parent][0]
    what = {"WebKitWebProcess": "web", "WebKitNetworkProcess": "network"}.get(exe, "sandbox")
    return (owner or "?") + "/" + what


def count_dir(path):
    try:
        return len(os.listdir(path))
    except OSError:
        return 0


def rollup(pid):
    v = {"pss": 0, "own": 0, "rss": 0}
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                k, _, rest = line.partition(":")
                if k == "Pss":
                    v["pss"] = int(rest.split()[0])
                elif k in ("Pss_Anon", "Pss_Shmem"):
                    v["own"] += int(rest.split()[0])
                elif k == "Rss":
                    v["rss"] = int(rest.split()[0])
    except (OSError, ValueError):
        return None
    return v


class Contender:
    """One program on its own display; reading() reads every process of its tree."""

    def __init__(self, name, display, root_pid, tag, root_kind):
        self.name, self.display, self.root, self.tag, self.root_kind = name, display, root_pid, tag, root_kind
        self.x = XDisplay(display)
        self.presses = 0

    def reading(self):
        members = peers.tree([self.root], peers.MARK, self.tag)
        xres = self.x.resources_by_pid()
        kinds = {}
        for pid in sorted(members):
            mem = rollup(pid)
            if mem is None:
                continue
            k = kinds.setdefault(kind_of(pid, members, self.root, self.root_kind),
                                 {"procs": 0, "own": 0, "pss": 0, "rss": 0, "fds": 0, "threads": 0, "windows": 0,
                                  "pixmaps": 0, "pids": []})
            k["procs"] += 1
            for key in ("own", "pss", "rss"):
                k[key] += mem[key]
            k["fds"] += count_dir("/proc/%d/fd" % pid)
            k["threads"] += count_dir("/proc/%d/task" % pid)
            k["windows"] += xres.get(pid, {}).get("WINDOW", 0)
            k["pixmaps"] += xres.get(pid, {}).get("PIXMAP", 0)
            k["pids"].append(pid)
        return {"kinds": kinds, "own": sum(k["own"] for k in kinds.values())}


# ------------------------------------------------------------------------------------------------ the session
class Soak:
    def __init__(self, args, run_dir):
        self.args, self.run_dir = args, run_dir
        self.screens, self.desks, self.contenders = [], [], []
        self.road, self.bare, self.bare_tag = None, None, "bare-%d" % os.getpid()
        self.server = SoakServer(args.warm_up + args.minutes * 60 + 600).start()
        self.logs = []

    def desk(self, name):
        screen = client.Screen()
        self.screens.append(screen)
        d = os.path.join(self.run_dir, name)
        os.makedirs(d)
        desk = peers.Desktop(d, display=screen.display, wm=True)
        self.desks.append(desk)
        return desk

    def start(self):
        desk_ours, desk_bare = self.desk("ours"), self.desk("bare")
        # The bare window first: it needs nothing more than its start, and loads while ours logs in.
        profile = os.path.join(self.run_dir, "bare", "profile")
        os.makedirs(profile)
        env = peers.base_env()
        env.update(desk_bare.env())
        env.update({"HOME": profile, "XDG_CONFIG_HOME": profile + "/.config", "XDG_CACHE_HOME": profile + "/.cache",
                    "XDG_DATA_HOME": profile + "/.local/share", "XDG_STATE_HOME": profile + "/.local/state",
                    peers.MARK: self.bare_tag, "WEBKIT_DISABLE_COMPOSITING_MODE": "1"})
        bare_log = open(os.path.join(self.run_dir, "bare.log"), "wb")
        self.logs.append(bare_log)
        self.bare = subprocess.Popen([self.args.bare, self.server.url(self.bare_tag), profile + "/webkit"], env=env,
                                     cwd=profile, stdin=subprocess.DEVNULL, stdout=bare_log, stderr=bare_log,
                                     start_new_session=True)
        log("bare window %d on %s; our client on %s" % (self.bare.pid, desk_bare.display, desk_ours.display))
        tag = "vx-%d" % os.getpid()
        profile = os.path.join(self.run_dir, "ours", "profile")
        os.makedirs(profile)
        road_log = open(os.path.join(self.run_dir, "ours.log"), "wb")
        self.logs.append(road_log)
        self.road = client.Road(client.ClientContender("diduda-vx", self.args.launcher), self.server, desk_ours,
                                profile, tag, road_log, self.args.xbench)
        self.road.start()
        self.road.wait_login_page()
        self.road.log_in()
        self.road.choose_server()
        for t, what in ((tag, "our game page"), (self.bare_tag, "the bare window's page")):
            ev = self.server.recorder.wait(t, ("loaded", "frame"), time.monotonic() + 60)
            if "frame" not in ev:
                raise RuntimeError(what + " did not draw")
        self.contenders = [Contender("diduda-vx", desk_ours.display, self.road.process.pid, tag, "launcher"),
                           Contender("bare", desk_bare.display, self.bare.pid, self.bare_tag, "window")]
        for c in self.contenders:
            self.focus_page(c)

    def focus_page(self, c):
        """A click on the canvas, as a player's first, then a key press that the page must count."""
        env = dict(os.environ, DISPLAY=c.display)
        subprocess.run(["xdotool", "mousemove", "--sync", str(CANVAS[0]), str(CANVAS[1]), "click", "1"], env=env,
                       check=True, capture_output=True)
        before = self.page(c).get("keydowns", 0)
        c.x.key(KEY)
        c.presses += 1
        client.wait_for(lambda: self.page(c).get("keydowns", 0) > before, 10, "the key press in %s's page" % c.name)

    def page(self, c):
        return self.server.traffic.get(c.tag).get("page", {})

    def close(self):
        if self.road:
            self.road.end()
        if self.bare:
            peers.end_procs(peers.tree([self.bare.pid], peers.MARK, self.bare_tag), grace=3.0, key=peers.MARK,
                            value=self.bare_tag, popen=self.bare)
        for desk in self.desks:
            desk.close()
        for screen in self.screens:
            screen.close()
        self.server.stop()
        for f in self.logs:
            f.close()


# ------------------------------------------------------------------------------------------------ samples
def lowest(readings):
    """The reading with the least memory: the one with the least garbage waiting in the page's heap."""
    return min(readings, key=lambda r: r["own"])


def mib(kb):
    return kb / 1024.0


def sample_rows(minute, c, s):
    rows = []
    for kind in sorted(s["kinds"], key=lambda k: (k.count("/"), k)):
        k = s["kinds"][kind]
        rows.append("| %s | %s | %s | %d | %.1f | %.1f | %d | %d | %d | %d |" % (
            minute, c, kind, k["procs"], mib(k["own"]), mib(k["pss"]), k["fds"], k["threads"], k["windows"],
            k["pixmaps"]))
    rows.append("| %s | %s | **all** | %d | **%.1f** | %.1f | %d | %d | %d | %d |" % (
        minute, c, sum(k["procs"] for k in s["kinds"].values()), mib(s["own"]),
        mib(sum(k["pss"] for k in s["kinds"].values())),
        *(sum(k[f] for k in s["kinds"].values()) for f in ("fds", "threads", "windows", "pixmaps"))))
    return rows


TABLE_HEAD = ["| min | contender | process | procs | anon+shmem MiB | PSS MiB | fds | threads | X windows | pixmaps |",
              "|---|---|---|---|---|---|---|---|---|---|"]


def summary(samples):
    """First against last sample, per contender and process kind."""
    first, last = samples[0], samples[-1]
    out = ["| contender | process | anon+shmem MiB first -> last | change | PSS MiB first -> last | fds | threads"
           " | X windows | pixmaps |", "|---|---|---|---|---|---|---|---|---|"]
    for name in first["contenders"]:
        a_all, b_all = first["contenders"][name]["kinds"], last["contenders"][name]["kinds"]
        empty = dict.fromkeys(("procs", "own", "pss", "fds", "threads", "windows", "pixmaps"), 0)
        for kind in sorted(set(a_all) | set(b_all), key=lambda k: (k.count("/"), k)) + ["all"]:
            if kind == "all":
                a, b = ({f: sum(k[f] for k in x.values()) for f in empty} for x in (a_all, b_all))
            else:
                a, b = a_all.get(kind, empty), b_all.get(kind, empty)
            out.append("| %s | %s | %.1f -> %.1f | %+.1f MiB (%+.1f %%) | %.1f -> %.1f | %s | %s | %s | %s |" % (
                name, kind, mib(a["own"]), mib(b["own"]), mib(b["own"] - a["own"]), growth(a["own"], b["own"]),
                mib(a["pss"]), mib(b["pss"]),
                *("%d -> %d" % (a[f], b[f]) for f in ("fds", "threads", "windows", "pixmaps"))))
    return out


def growth(first, last):
    return (last - first) * 100.0 / first if first else 0.0


def judge(samples, limit):
    """(verdict lines, problems): memory against the bare window's, and our counts against our first sample."""
    lines, problems = [], []
    first, last = samples[0], samples[-1]
    g = {}
    for name in ("diduda-vx", "bare"):
        a, b = first["contenders"][name]["own"], last["contenders"][name]["own"]
        g[name] = growth(a, b)
        lines.append("%s: anon+shmem %.1f -> %.1f MiB (%+.1f MiB, %+.1f %%)" % (name, mib(a), mib(b), mib(b - a),
                                                                             g[name]))
    ok = g["diduda-vx"] <= g["bare"] + limit
    lines.append("memory: ours %+.1f %% against the bare window's %+.1f %% + %g: %s" % (
        g["diduda-vx"], g["bare"], limit, "met" if ok else "NOT MET"))
    if not ok:
        problems.append("memory grew by %.1f %%, beyond the bare window's %.1f %% + %g" % (g["diduda-vx"], g["bare"],
                                                                                      limit))
    tail = samples[-3:] if len(samples) > 3 else samples[-1:]
    for name in ("diduda-vx", "bare"):
        kinds0 = first["contenders"][name]["kinds"]
        kinds = set(kinds0).union(*(s["contenders"][name]["kinds"] for s in tail))
        for kind in sorted(kinds):
            for field in ("procs", "fds", "threads", "windows"):
                start = kinds0.get(kind, {}).get(field, 0)
                end = min(s["contenders"][name]["kinds"].get(kind, {}).get(field, 0) for s in tail)
                if end > start:
                    text = "%s %s: %s %d -> %d" % (name, kind, field, start, end)
                    if name == "diduda-vx":
                        problems.append(text)
                    else:
                        lines.append("(bare window, not judged) " + text)
    return lines, problems


def counts_line(c, traffic, fps):
    page = traffic.get("page", {})
    return ("%s: keys %d sent, %d keydowns in the page; WebSocket %d to the page (%d counted there), %d from it, "
            "%d connection(s); %s fps" % (c.name, c.presses, page.get("keydowns", 0), traffic.get("to_page", 0),
                                          page.get("received", 0), traffic.get("from_page", 0),
                                          traffic.get("connections", 0), "%.0f" % fps if fps else "-"))


def last_fps(recorder, tag):
    fps = recorder.get(tag).get("fps", [])
    return fps[-1]["frames"] * 1000 / fps[-1]["span"] if fps and fps[-1].get("span") else None


def machine_busy():
    with open("/proc/stat") as f:
        v = [int(x) for x in f.readline().split()[1:]]
    return sum(v) - v[3] - v[4]


def run_soak(args):
    run_dir = tempfile.mkdtemp(prefix="bench-soak-")
    sys.path.insert(0, GAME_DIR)
    import make_assets
    make_assets.ensure()
    soak = Soak(args, run_dir)
    samples = []
    started = time.strftime("%Y-%m-%d %H:%M")
    uptime0 = subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()
    log("start:", uptime0)
    try:
        soak.start()
        log("both pages draw and count keys; warm-up %.0f s, then %d minutes sampled" % (args.warm_up, args.minutes))
        t0 = time.monotonic()
        second, readings = 0, {}
        total_seconds = int(args.warm_up) + args.minutes * 60 + args.readings - 1
        busy0, cpu_t0 = machine_busy(), time.monotonic()
        # One key press a second on each display; from the end of the warm-up, at the start of every minute,
        # READINGS readings a second apart, taken right after that second's key press.
        while second <= total_seconds:
            time.sleep(max(0.0, t0 + second - time.monotonic()))
            for c in soak.contenders:
                c.x.key(KEY)
                c.presses += 1
            into = second - int(args.warm_up)
            if into >= 0 and into % 60 < args.readings:
                for c in soak.contenders:
                    readings.setdefault(c.name, []).append(c.reading())
                if into % 60 == args.readings - 1:
                    busy1, cpu_t1 = machine_busy(), time.monotonic()
                    sample = {"minute": into // 60, "t": time.monotonic() - t0, "contenders": {},
                              "counts": {}, "machine_cores_busy": round((busy1 - busy0) / peers.CLK_TCK
                                                                         / (cpu_t1 - cpu_t0), 2)}
                    busy0, cpu_t0 = busy1, cpu_t1
                    for c in soak.contenders:
                        s = lowest(readings[c.name])
                        sample["contenders"][c.name] = s
                        traffic = soak.server.traffic.get(c.tag)
                        fps = last_fps(soak.server.recorder, c.tag)
                        sample["counts"][c.name] = {"presses": c.presses, "fps": fps, **{
                            k: traffic.get(k, 0) for k in ("to_page", "from_page", "connections")},
                            "page": traffic.get("page", {})}
                    readings = {}
                    samples.append(sample)
                    rows = [r for c in soak.contenders for r in sample_rows(sample["minute"], c.name,
                                                                            sample["contenders"][c.name])]
                    print("\n".join(TABLE_HEAD + rows), flush=True)
                    for c in soak.contenders:
                        print("  " + counts_line(c, sample["counts"][c.name], sample["counts"][c.name]["fps"]))
                    print("  machine: %.2f cores busy since the last sample (both contenders and all other work)"
                          % sample["machine_cores_busy"], flush=True)
            second += 1
    except Exception:
        shot = os.path.join(run_dir, "failure.png")
        for c in soak.desks:
            subprocess.run(["import", "-display", c.display, "-window", "root", shot], check=False)
            shot = shot.replace(".png", "-2.png")
        log("failed; see", run_dir)
        soak.close()
        raise
    # The page reports its counts with its next message: wait for it to have counted every press, or say so.
    for c in soak.contenders if samples else ():
        try:
            client.wait_for(lambda: soak.page(c).get("keydowns", 0) >= c.presses, 5, "", interval=0.1)
        except RuntimeError:
            pass
        samples[-1]["counts"][c.name]["page"] = soak.page(c)
        samples[-1]["counts"][c.name]["presses"] = c.presses
    soak.close()
    uptime1 = subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()
    log("end:", uptime1)
    shutil.rmtree(run_dir, ignore_errors=True)
    if len(samples) < 2:
        sys.exit("fewer than two samples: nothing to compare")
    return report({"started": started, "uptime_start": uptime0, "uptime_end": uptime1, "args": vars(args),
                   "samples": samples}, args)


def report(result, args):
    """Prints the verdict and writes the JSON and the markdown report; 0 when the goal is met."""
    samples = result["samples"]
    lines, problems = judge(samples, args.limit)
    for name, v in samples[-1]["counts"].items():
        if v["page"].get("keydowns", 0) != v["presses"]:
            (problems if name == "diduda-vx" else lines).append(
                "%s: %d key presses, %d keydowns in the page" % (name, v["presses"], v["page"].get("keydowns", 0)))
    counts = ["%s: keys %d sent, %d keydowns counted by the page; WebSocket %d messages to the page, %d from it, "
              "%d connection(s)" % (n, v["presses"], v["page"].get("keydowns", 0), v["to_page"], v["from_page"],
                                    v["connections"]) for n, v in samples[-1]["counts"].items()]
    verdict = "GOAL MET" if not problems else "GOAL NOT MET"
    trend = steadier(samples)
    print("\n" + "\n".join(summary(samples) + [""] + lines + trend + counts))
    print("%s%s" % (verdict, "".join("\n  " + p for p in problems)))
    result.update(verdict=lines, trend=trend, problems=problems, met=not problems)
    os.makedirs(os.path.dirname(args.json), exist_ok=True)
    with open(args.json, "w") as f:
        json.dump(result, f, indent=1)
    table = list(TABLE_HEAD)
    for sample in samples:
        table += [r for name, s in sample["contenders"].items() for r in sample_rows(sample["minute"], name, s)]
    run = result["args"]
    with open(args.markdown, "w") as f:
        f.write("# Long session, %s (%d minutes after a %.0f s warm-up)\n\n" % (result["started"], run["minutes"],
                                                                             run["warm_up"]))
        f.write("Machine: %d cores; start: %s; end: %s; cores busy (both contenders and all other work), per minute:"
                " %s\n\n" % (os.cpu_count(), result["uptime_start"], result["uptime_end"],
                              " ".join("%.2f" % s["machine_cores_busy"] for s in samples)))
        f.write("First sample against the last:\n\n" + "\n".join(summary(samples)) + "\n\nEvery minute:\n\n")
        f.write("\n".join(table) + "\n\n")
        f.write("(anon+shmem and PSS: the lowest of %d readings a second apart, the counts from that reading; "
                "X windows and pixmaps: the X server's own count for the process's connections)\n\n" % run["readings"])
        f.write("\n".join("- " + line for line in lines + trend + counts) + "\n\n**%s**\n" % verdict)
        f.write("".join("- %s\n" % p for p in problems))
    log("report:", args.json, "and", args.markdown)
    return 0 if not problems else 1


def steadier(samples, n=5):
    """Shown, not judged: the lowest of the first N samples against the lowest of the last N, per contender.
    The page's web process grows between its collections and gives it back in one go, so a single last sample
    falls anywhere on that saw; the lowest of several is nearer to what stays."""
    if len(samples) < 2 * n:
        return []
    out = []
    for name in samples[0]["contenders"]:
        a = min(s["contenders"][name]["own"] for s in samples[:n])
        b = min(s["contenders"][name]["own"] for s in samples[-n:])
        out.append("%s, lowest of the first %d samples against the lowest of the last %d (shown, not judged): "
                   "%.1f -> %.1f MiB (%+.1f %%)" % (name, n, n, mib(a), mib(b), growth(a, b)))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder (default: build)")
    ap.add_argument("--launcher", help="our program (default: BUILD/startup/diduda-vx)")
    ap.add_argument("--bare", help="the bare window (default: BUILD/tests/vx_oracle_bare_window)")
    ap.add_argument("--xbench", help="the X timer (default: BUILD/bench/vx-xbench)")
    ap.add_argument("--minutes", type=int, default=30, help="minutes sampled after the warm-up (30)")
    ap.add_argument("--warm-up", type=float, default=120.0, help="seconds of play before the first sample (120)")
    ap.add_argument("--readings", type=int, default=5, help="readings per sample, a second apart (5)")
    ap.add_argument("--limit", type=float, default=5.0,
                    help="points of memory growth allowed beyond the bare window's own (5)")
    ap.add_argument("--json", help="the report's figures (default: BUILD/soak/soak-DATE.json)")
    ap.add_argument("--markdown", help="the report (default: BUILD/soak/soak-DATE.md)")
    ap.add_argument("--from-json", metavar="F", help="no run: the verdict and the report again from a run's JSON")
    args = ap.parse_args()
    if args.from_json:
        with open(args.from_json) as f:
            result = json.load(f)
        base = os.path.splitext(os.path.abspath(args.from_json))[0]
        args.json, args.markdown = os.path.abspath(args.json or args.from_json), args.markdown or base + ".md"
        return report(result, args)
    client.default_paths(args)
    args.bare = os.path.abspath(args.bare or os.path.join(os.path.abspath(args.build), "tests",
                                                          "vx_oracle_bare_window"))
    if not os.access(args.bare, os.X_OK):
        sys.exit("%s is missing: build the target vx_oracle_bare_window" % args.bare)
    stamp = time.strftime("soak-%Y%m%d-%H%M%S")
    args.json = os.path.abspath(args.json or os.path.join(args.build, "soak", stamp + ".json"))
    args.markdown = os.path.abspath(args.markdown or os.path.join(args.build, "soak", stamp + ".md"))
    return run_soak(args)


if __name__ == "__main__":
    sys.exit(main())
