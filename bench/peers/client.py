#!/usr/bin/env python3
"""client.py - our client as one more contender of the peers benchmark, and the boss-key bench.

peers.py, serve.py, game/ and floor/ are copies of the shared harness (HARNESS.md); this wrapper imports
them unchanged and adds our launcher, which cannot simply be started on the game page: it shows the demo
platform's login page, a player logs in (xdotool) and picks a server, and only then does the main window
start the game frame process on the game address. The demo platform (tools/demo-platform) is started for
every launch with --game-url pointing its server list at the harness's page, so our client plays the
same page as the peers and its beacons reach the same recorder.

    python3 bench/peers/client.py peers [peers.py options]     the harness with our contenders added
    python3 bench/peers/client.py bosskey [--presses 200]      F10 -> main window unmapped / mapped
    python3 bench/peers/client.py login [-n 5] [--only a,b]    launch -> login form on screen, ours and the
                                                               peers on the same login page (login.py)
    python3 bench/peers/client.py keys [-n 3] [--presses 100]  X key press -> the page's keydown, ours and the
                                                               bare WebKitGTK window (keys.py)

All start their own Xvfb at 1280x800 (openbox sizes the peers' windows to that; our main window
maximises itself to it) unless --display is given. See README.md.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import types
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.append(os.path.join(ROOT, "tests", "gui"))
import peers  # noqa: E402  (the harness, unchanged)
import serve  # noqa: E402
import launcher_road  # noqa: E402  (the tests' road)
from launcher_road import FIRST_SERVER, LOGIN_BUTTON, POPUP_SIZE, LauncherRoad  # noqa: E402

SCREEN = "1280x800x24"
DEMO_PLATFORM = os.path.join(ROOT, "tools", "demo-platform", "server.py")
# The bare window with the web process's sandbox on (bubblewrap), beside floor-nocomp without it; both draw
# without compositing, as our client does without a GPU.
peers.CONTENDERS.append(peers.Contender("floor-sandbox", "floor/floor {url} {profile}/webkit",
                                        env={"WEBKIT_DISABLE_COMPOSITING_MODE": "1", "FLOOR_SANDBOX": "1"},
                                        prepare="make -s -C floor"))
# Our client with the sandbox off (WebKit's own switch), beside diduda-vx, which has it on where bubblewrap runs.
NO_SANDBOX = {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS": "1"}


class ClientContender(peers.Contender):
    """Our launcher, started with "1" as its desktop entry starts it, driven through login and server choice."""

    def __init__(self, name, launcher, env=None):
        super().__init__(name, launcher + " 1", env)
        self.launcher = launcher


# ---------------------------------------------------------------------------------- X helpers
def run(*argv, env=None):
    return subprocess.run(argv, check=True, capture_output=True, text=True, env=env).stdout


def wait_for(predicate, timeout, what, interval=0.02):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise RuntimeError("timed out waiting for " + what)


class XDriver(launcher_road.Screen):
    """The tests' driver of the bench's display, and the bench's own pixel watcher (vx-xbench)."""

    def __init__(self, env, xbench):
        super().__init__(env)
        self.xbench = xbench

    def find_window(self, pid, test):
        for w in self.windows(pid):
            g = self.geometry(w)
            if g and test(g):
                return w, g
        return None


# ---------------------------------------------------------------------------------- demo platform
class DemoPlatform:
    """tools/demo-platform/server.py on a free port, its server list leading to game_url (None: the platform's own
    game page); its version service answers "0" (no newer version), as the real one does on most starts."""

    def __init__(self, branding, game_url, log):
        self.process = subprocess.Popen(
            [sys.executable, DEMO_PLATFORM, "--port", "0", "--quiet", "--branding-out", branding,
             "--set", "answer=0"] + (["--game-url", game_url] if game_url else []),
            stdout=subprocess.PIPE, stderr=log, text=True)
        line = self.process.stdout.readline()
        if not line.strip().isdigit():
            self.stop()
            raise RuntimeError("the demo platform did not start: %r" % line)
        self.base = "http://127.0.0.1:%d" % int(line)

    def get(self, what):
        with urllib.request.urlopen(self.base + "/control/" + what, timeout=10) as answer:
            return answer.read().decode("utf-8")

    def requested(self, prefix):
        return any(line.startswith(prefix) for line in self.get("requests").splitlines())

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()


# ---------------------------------------------------------------------------------- the road
def cpu_ticks(members):
    """Each process's own CPU ticks (user + system). Its children's are left out: a child reaped between two
    readings (the login page's web process ends after the server click) would bring its whole life's CPU time."""
    return {pid: st[2] for pid, st in members.items()}


class Road:
    """One start of our client, driven to the game page; the times it saw on the way (monotonic s). Without a
    beacon server (server None) the server list leads to the demo platform's own game page."""

    def __init__(self, c, server, desk, profile, tag, log, xbench):
        self.c, self.server, self.tag, self.profile = c, server, tag, profile
        self.env = peers.base_env()
        self.env.update(desk.env())
        self.env.update({"HOME": profile, "XDG_CONFIG_HOME": profile + "/.config",
                         "XDG_CACHE_HOME": profile + "/.cache", "XDG_DATA_HOME": profile + "/.local/share",
                         "XDG_STATE_HOME": profile + "/.local/state", peers.MARK: tag,
                         "DIDUDA_VX_BRANDING": profile + "/branding.txt",
                         "DIDUDA_VX_UNINSTALL_DIR": profile + "/uninstall"})
        self.env.update(c.env)
        self.x = XDriver(self.env, xbench)
        self.log = log
        self.platform = DemoPlatform(profile + "/branding.txt", server.url(tag) + "&play_gamecode" if server else None,
                                     log)
        self.process = None
        self.t = {}

    def start(self):
        self.t["start"] = time.monotonic()
        self.process = subprocess.Popen([self.c.launcher, "1"], env=self.env, cwd=self.profile,
                                        stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
                                        start_new_session=True)

    def popup(self, interval=0.02):
        return wait_for(lambda: self.x.find_window(self.process.pid, lambda g: g[2:] == POPUP_SIZE), 30,
                        "the login popup", interval=interval)[1]

    def wait_login_page(self):
        """Times the login page's request and the login form on screen (the button's pixel turns gold). The
        popup is looked for every 0.1 s: each look starts xdotool, and looking every 20 ms took a good part of
        a core from the launcher while it started (the popup shows long before the page)."""
        x, y, _, _ = self.popup(interval=0.1)
        watcher = subprocess.Popen([self.x.xbench, "waitpixel", str(x + LOGIN_BUTTON[0]), str(y + LOGIN_BUTTON[1]),
                                    "181", "141", "0", "30000"], stdout=subprocess.PIPE, text=True, env=self.env)
        wait_for(lambda: self.platform.requested("/login/mac/"), 30, "the login page's request", interval=0.005)
        self.t["login_request"] = time.monotonic()
        out, _ = watcher.communicate(timeout=35)
        if watcher.returncode != 0:
            raise RuntimeError("the login form did not show")
        self.t["login_form"] = float(out)

    @property
    def road(self):
        """The steps of the tests' road, on the bench's display."""
        return LauncherRoad(self.x, self.platform.get, lambda: [self.process.pid], process=self.process,
                            failure=RuntimeError)

    def log_in(self, account="player1"):
        self.road.log_in(account)

    def choose_server(self):
        """Clicks the first server card once the list shows its cards; answers the CPU ticks of the tree just
        before the click."""
        self.road.wait_for_server_list()
        self.x.move(*self.road.on_popup(*FIRST_SERVER))
        ticks = cpu_ticks(peers.tree([self.process.pid], peers.MARK, self.tag))
        self.t["click"] = time.monotonic()
        self.x.run("xdotool", "click", "1")
        return ticks

    def wait_game(self, timeout):
        ev = self.server.recorder.wait(self.tag, ("loaded", "frame"), self.t["click"] + timeout)
        for k in ("html", "loaded", "frame"):
            if k in ev:
                self.t[k] = ev[k]["mono"]
        return ev

    def main_window(self):
        return wait_for(lambda: self.x.find_window(self.process.pid, lambda g: g[2] > POPUP_SIZE[0]), 20,
                        "the main window")[0]

    def label(self, pid, members):
        """launcher, frame, or a helper's name with the one it serves (WebKitWebProces/frame, ...)."""
        if pid == self.process.pid:
            return "launcher"
        name = peers.read_comm(pid)
        if name == peers.read_comm(self.process.pid):
            return "frame"
        parent = members.get(pid, (0,))[0]
        return name + "/" + (self.label(parent, members) if parent in members else "?")

    def members(self):
        return peers.tree([self.process.pid], peers.MARK, self.tag) if self.process else {}

    def end(self, members=None):
        killed = 0
        if self.process:
            killed = peers.end_procs(members or self.members(), grace=3.0, key=peers.MARK, value=self.tag,
                                     popen=self.process)
        self.platform.stop()
        return killed


def ms(a, b):
    return round((b - a) * 1000, 1) if a is not None and b is not None else None


def launch_client(c, server, desk, run_dir, tag, args):
    """The harness's launch() for our client. Fields as the harness has them, except that html/loaded/frame
    and cpu_s count from the click on the server card; login_request_ms and login_form_ms count from start."""
    profile = os.path.join(run_dir, "profiles", tag)
    os.makedirs(profile)
    log_path = os.path.join(run_dir, "logs", tag + ".log")
    res = {"contender": c.name, "tag": tag, "loadavg": open("/proc/loadavg").read().split()[:3], "ok": False,
           "procs": 0, "sigkilled": 0}
    for k in ("html_ms", "loaded_ms", "frame_ms", "page_load_ms", "pss_mib", "own_mib", "pss_file_mib", "cpu_s",
              "hold_cores", "fps", "bg_cores", "login_request_ms", "login_form_ms"):
        res[k] = None
    with open(log_path, "wb") as log:
        road, members = None, {}
        try:
            road = Road(c, server, desk, profile, tag, log, args.xbench)
            road.start()
            road.wait_login_page()
            res["login_request_ms"] = ms(road.t["start"], road.t["login_request"])
            res["login_form_ms"] = ms(road.t["start"], road.t["login_form"])
            road.log_in()
            ticks0 = road.choose_server()
            busy0 = peers.machine_ticks()[0]
            ev = road.wait_game(args.timeout)
            t = road.t
            res.update(html_ms=ms(t["click"], t.get("html")), loaded_ms=ms(t["click"], t.get("loaded")),
                       frame_ms=ms(t["click"], t.get("frame")))
            res["ok"] = "loaded" in t and "frame" in t
            res["page_load_ms"] = ev.get("loaded", {}).get("t")
            res["cookies_ok"] = bool(ev.get("loaded", {}).get("ck") and ev.get("loaded", {}).get("srv_ck"))
            last = max([t[k] for k in ("loaded", "frame") if k in t] + [t["click"]])
            # CPU while the game runs untouched: over the hold, from one second after the later beacon
            time.sleep(max(0.0, last + 1.0 - time.monotonic()))
            hold0, ticks1 = time.monotonic(), cpu_ticks(road.members())
            time.sleep(max(0.0, last + args.hold - time.monotonic()))
            members = road.members()
            mem = peers.memory(members)
            busy1, t1 = peers.machine_ticks()[0], time.monotonic()
            ticks2 = cpu_ticks(members)
            res["exit"] = road.process.poll()
            for k, v in mem.items():
                res[k + "_mib"] = round(v / 1024, 1)
            res["own_mib"] = round((mem["pss_anon"] + mem["pss_shmem"]) / 1024, 1)
            res["procs"] = len(members)
            res["names"] = sorted(peers.read_comm(pid) for pid in members)
            # own memory (anon+shmem PSS, MiB) of each process: which part of the tree holds what
            res["own_by_proc"] = sorted(
                ((road.label(pid, members), round((m["pss_anon"] + m["pss_shmem"]) / 1024, 1))
                 for pid, m in ((pid, peers.memory([pid])) for pid in members)), key=lambda x: -x[1])
            cpu = sum(v - ticks0.get(pid, 0) for pid, v in ticks2.items()) / peers.CLK_TCK
            res["cpu_s"] = round(cpu, 2)
            res["hold_cores"] = round(sum(v - ticks1.get(pid, 0) for pid, v in ticks2.items()) / peers.CLK_TCK
                                      / (t1 - hold0), 2)
            res["hold_cores_by_proc"] = sorted(
                ((road.label(pid, members), round((v - ticks1.get(pid, 0)) / peers.CLK_TCK / (t1 - hold0), 2))
                 for pid, v in ticks2.items()), key=lambda x: -x[1])
            res["bg_cores"] = round(max(0.0, (busy1 - busy0) / peers.CLK_TCK - cpu) / (t1 - t["click"]), 2)
            fps = server.recorder.get(tag).get("fps", [])
            res["fps"] = round(fps[-1]["frames"] * 1000 / fps[-1]["span"], 1) if fps and fps[-1].get("span") else None
            if args.screenshots and shutil.which("import"):
                shot = os.path.join(HERE, "results", "shot-%s.png" % c.name)
                subprocess.run(["import", "-display", desk.display, "-window", "root", shot],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
        except (RuntimeError, subprocess.SubprocessError, OSError) as error:
            res["error"] = str(error)
        finally:
            if road:
                res["sigkilled"] = road.end(members)
    if not res["ok"]:
        res["log_tail"] = (res.get("error", "") + "\n" + open(log_path, errors="replace").read())[-1500:]
    if not args.keep_profiles:
        shutil.rmtree(profile, ignore_errors=True)
    return res


# ---------------------------------------------------------------------------------- the screen
class Screen:
    """Our own Xvfb at SCREEN, handed to the harness with --display; ended by PID."""

    def __init__(self, size=SCREEN):
        r, w = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", size, "-nolisten", "tcp"],
                                        pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True)
        os.close(w)
        buf = b""
        deadline = time.monotonic() + 15
        while not buf.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(r, 64)
            if not chunk:
                break
            buf += chunk
        os.close(r)
        if not buf.strip():
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + buf.decode().strip()

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def default_paths(args):
    build = os.path.abspath(args.build)
    args.launcher = os.path.abspath(args.launcher or os.path.join(build, "startup", "diduda-vx"))
    args.xbench = os.path.abspath(args.xbench or os.path.join(build, "bench", "vx-xbench"))
    for path, hint in ((args.launcher, "build the project"), (args.xbench, "install libxtst-dev and build again")):
        if not os.access(path, os.X_OK):
            sys.exit("%s is missing: %s" % (path, hint))


# ---------------------------------------------------------------------------------- peers
def run_peers(args, rest):
    clients = [ClientContender("diduda-vx", args.launcher),
               # the same with accelerated compositing forced on (by default it is off without a GPU)
               ClientContender("vx-comp", args.launcher, env={"DIDUDA_VX_COMPOSITING": "always"}),
               ClientContender("vx-nosandbox", args.launcher, env=NO_SANDBOX)]
    peers.CONTENDERS.extend(clients)
    original = peers.launch

    def launch_peer(c, server, desk, run_dir, tag, hargs):
        # The harness's launch, with its one Popen noted: Chromium writes its process titles over its
        # environment, so the launch's mark alone does not find its tree.
        sampled, started = {}, []

        def popen(*a, **kw):
            p = subprocess.Popen(*a, **kw)
            started.append(p.pid)
            return p

        sampler = threading.Thread(target=sample_hold, args=(server, tag, hargs, sampled, started), daemon=True)
        sampler.start()
        peers.subprocess = types.SimpleNamespace(**dict(vars(subprocess), Popen=popen))
        try:
            res = original(c, server, desk, run_dir, tag, hargs)
        finally:
            peers.subprocess = subprocess
        sampler.join(timeout=hargs.hold + 5)
        res["hold_cores"] = sampled.get("hold_cores")
        return res

    def launch(c, server, desk, run_dir, tag, hargs):
        if isinstance(c, ClientContender):
            hargs.xbench = args.xbench
            return launch_client(c, server, desk, run_dir, tag, hargs)
        return launch_peer(c, server, desk, run_dir, tag, hargs)

    peers.launch = launch
    os.makedirs(os.path.join(HERE, "results"), exist_ok=True)
    json_path = None
    if "--json" not in rest:
        json_path = os.path.join(HERE, "results", time.strftime("peers-%Y%m%d-%H%M%S.json"))
        rest = rest + ["--json", json_path]
    else:
        json_path = rest[rest.index("--json") + 1]
    screen = None
    if "--display" not in rest and "--list" not in rest:
        screen = Screen(args.screen)
        rest = rest + ["--display", screen.display]
    sys.argv = [os.path.join(HERE, "peers.py")] + rest
    try:
        peers.main()
    finally:
        if screen:
            screen.close()
    if "--list" not in rest and os.path.exists(json_path):
        with open(json_path) as f:
            client_report(json.load(f), [c.name for c in clients])


def sample_hold(server, tag, args, out, roots):
    """For a peer, beside the harness's launch(): the tree's CPU over the same part of the hold as ours (from one
    second after the later beacon until just before the harness reads the memory), found as the harness finds it."""
    ev = server.recorder.wait(tag, ("loaded", "frame"), time.monotonic() + args.timeout + 10)
    if "loaded" not in ev or "frame" not in ev:
        return
    last = max(ev["loaded"]["mono"], ev["frame"]["mono"])
    time.sleep(max(0.0, last + 1.0 - time.monotonic()))
    t0, ticks0 = time.monotonic(), cpu_ticks(peers.tree(roots[:1], peers.MARK, tag))
    time.sleep(max(0.0, last + args.hold - 0.2 - time.monotonic()))
    t1, ticks1 = time.monotonic(), cpu_ticks(peers.tree(roots[:1], peers.MARK, tag))
    if t1 > t0:
        out["hold_cores"] = round(sum(v - ticks0.get(pid, 0) for pid, v in ticks1.items()) / peers.CLK_TCK / (t1 - t0), 2)


def client_report(data, names, out=sys.stdout):
    rounds = data["rounds"]
    names = [n for n in names if any(n in r for r in rounds)]
    if not names:
        return
    w = out.write
    w("\nOur client: launch -> login page, then server card click -> game (medians over rounds):\n\n")
    w("| contender | ok | login page request ms | login form on screen ms | click -> page request ms"
      " | click -> load ms | click -> first frame ms | CPU cores in game | fps | anon+shmem MiB | PSS MiB"
      " | procs |\n|---|---|---|---|---|---|---|---|---|---|---|---|\n")
    for n in names:
        ok = [r[n] for r in rounds if n in r and r[n]["ok"]]
        m = lambda k, nd=0: peers.fmt(peers.med([x.get(k) for x in ok]), nd)  # noqa: E731
        procs = sorted(set(x["procs"] for x in ok))
        w("| %s | %d/%d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n" % (
            n, len(ok), sum(1 for r in rounds if n in r), m("login_request_ms"), m("login_form_ms"), m("html_ms"),
            m("loaded_ms"), m("frame_ms"), m("hold_cores", 2), m("fps"), m("own_mib", 1), m("pss_mib", 1),
            ("%d-%d" % (procs[0], procs[-1]) if len(procs) > 1 else str(procs[0])) if procs else "-"))
    for n in names:
        last = [r[n] for r in rounds if n in r and r[n]["ok"] and r[n].get("own_by_proc")]
        if last:
            w("%s, anon+shmem MiB per process (last round): %s\n" % (
                n, ", ".join("%s %.1f" % tuple(x) for x in last[-1]["own_by_proc"])))
            w("%s, CPU cores in game per process (last round): %s\n" % (
                n, ", ".join("%s %.2f" % tuple(x) for x in last[-1].get("hold_cores_by_proc", []))))
    w("(login: from the start of the launcher; click: from the click on the first server card, which starts the\n"
      " game frame process; CPU cores in game: CPU time of the whole tree over the last 4 s of the hold, while\n"
      " the page animates and nobody touches anything; memory: the whole tree 5 s after the later beacon)\n")


# ---------------------------------------------------------------------------------- boss key
def run_bosskey(args):
    """Starts our client on the bench page, then times args.presses boss-key presses with vx-xbench."""
    sys.path.insert(0, os.path.join(HERE, "game"))
    import make_assets
    make_assets.ensure()
    run_dir = tempfile.mkdtemp(prefix="bench-bosskey-")
    os.makedirs(os.path.join(run_dir, "profiles", "boss"))
    server = serve.BeaconServer().start()
    screen = Screen(args.screen) if not args.display else None
    desk = None
    result = {"presses": args.presses}
    try:
        desk = peers.Desktop(run_dir, display=args.display or screen.display)
        c = ClientContender("diduda-vx", args.launcher)
        with open(os.path.join(run_dir, "client.log"), "wb") as log:
            road = Road(c, server, desk, os.path.join(run_dir, "profiles", "boss"), "boss-%d" % os.getpid(), log,
                        args.xbench)
            try:
                road.start()
                road.wait_login_page()
                road.log_in()
                road.choose_server()
                ev = road.wait_game(30)
                if "frame" not in ev:
                    raise RuntimeError("the game page did not start")
                window = road.main_window()
                time.sleep(2.0)
                out = subprocess.run([args.xbench, "bosskey", str(window), str(args.presses), "F10",
                                      str(args.pause)], capture_output=True, text=True, env=road.env, timeout=600)
                if out.returncode != 0:
                    raise RuntimeError("vx-xbench: " + out.stderr.strip())
                pairs = [tuple(int(v) for v in line.split()) for line in out.stdout.split("\n") if line.strip()]
                result["hide_us"] = [p[0] for p in pairs]
                result["show_us"] = [p[1] for p in pairs]
            finally:
                road.end()
    finally:
        if desk:
            desk.close()
        server.stop()
        if screen:
            screen.close()
        shutil.rmtree(run_dir, ignore_errors=True)
    for k in ("hide", "show"):
        xs = sorted(result[k + "_us"])
        result[k + "_median_ms"] = round(statistics.median(xs) / 1000, 2)
        result[k + "_p95_ms"] = round(xs[min(len(xs) - 1, int(0.95 * len(xs)))] / 1000, 2)
        result[k + "_max_ms"] = round(xs[-1] / 1000, 2)
    print("boss key (F10 by XTEST, %d presses each way): hide -> UnmapNotify median %.2f ms, p95 %.2f ms;"
          " show -> MapNotify median %.2f ms, p95 %.2f ms" % (
              len(result["hide_us"]), result["hide_median_ms"], result["hide_p95_ms"], result["show_median_ms"],
              result["show_p95_ms"]))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(result, f, indent=1)
    return result


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("what", choices=("peers", "bosskey", "login", "keys"))
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder (default: build)")
    ap.add_argument("--launcher", help="the program (default: BUILD/startup/diduda-vx)")
    ap.add_argument("--xbench", help="the X timer (default: BUILD/bench/vx-xbench)")
    ap.add_argument("--screen", default=SCREEN, help="Xvfb screen (default %s)" % SCREEN)
    ap.add_argument("--presses", type=int, default=200, help="bosskey: presses each way (default 200)")
    ap.add_argument("--pause", type=int, default=100, help="bosskey: ms between a change and the next press")
    ap.add_argument("--display", help="bosskey, login: use this X display")
    ap.add_argument("--json", help="write the results here (peers: default results/peers-DATE.json)")
    args, rest = ap.parse_known_args()
    default_paths(args)
    if args.what == "peers":
        if args.display:
            rest += ["--display", args.display]
        if args.json:
            rest += ["--json", args.json]
        run_peers(args, rest)
    elif args.what == "login":
        import login  # here, not above: it imports this file as the module "client"
        login.run(args, rest)
    elif args.what == "keys":
        import keys  # as login
        keys.run(args, rest)
    else:
        if rest:
            ap.error("unknown options for bosskey: " + " ".join(rest))
        run_bosskey(args)


if __name__ == "__main__":
    main()
