"""login.py - launch -> login form on screen: our launcher beside the peers on the same login page.

Run through client.py:  python3 bench/peers/client.py login [-n 5] [--only a,b] [--json F] [--build DIR]

Contenders: our client (diduda-vx, started as client.Road starts it) and the harness's peers (peers.CONTENDERS),
each opening the demo platform's login page <base>/login/mac/<MAC>/ (the MAC text our launcher sent in its
latest launch, a fixed text before it has run). Per launch: a fresh profile and a fresh demo platform, T0 just
before the process starts, the page's request timed at the platform (/control/requests), and "login form on
screen": the first reading of one screen pixel where the login button shows gold (vx-xbench waitpixel). For our
client that is the button's pixel in the 705x470 popup (client.Road); a peer's page fills a 1280x800 window, so
its button's point is found once, in its first launch, from whole-screen readings after the page settled.
Then the contender's whole process tree is ended by PID, and the platform with it.
"""
import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

import client
import peers

OURS = "diduda-vx"
BARE = ("floor-nocomp", "webkit-floor")   # the ratios' references: the bare WebKitGTK window, both flavours
GOLD_MIN, GOLD_MAX = (181, 141, 0), (255, 255, 120)   # the button's face; white or grey fails the blue maximum
GOLD_RUN = 200        # pixels of gold side by side in one row: the button, nothing else on the page
FIXED_MAC = "00-1A-2B-3C-4D-5E"
SETTLE = 2.0          # s between the first reading that shows the button and the one its point is taken from
GOLD = re.compile(b"(?:%s){%d,}" % (b"".join(b"[%s-%s]" % (re.escape(bytes([lo])), re.escape(bytes([hi])))
                                            for lo, hi in zip(GOLD_MIN, GOLD_MAX)), GOLD_RUN))
PPM_HEAD = re.compile(rb"P6\s+(\d+)\s+(\d+)\s+255\s")


# ---------------------------------------------------------------------------------- the button's point
def gold_runs(row):
    """(start pixel, length) of every run of at least GOLD_RUN gold pixels in one row of RGB bytes."""
    runs, pos = [], 0
    while True:
        m = GOLD.search(row, pos)
        if not m:
            return runs
        start = m.start() + (-m.start()) % 3   # a match that begins inside a pixel: retry from the next pixel
        aligned = GOLD.match(row, start)
        if aligned:
            runs.append((start // 3, (aligned.end() - start) // 3))
            pos = aligned.end()
        else:
            pos = start + 3


def button_point(ppm):
    """The point to watch on a screen reading (binary PPM), or None: a quarter along the longest gold run (the
    button's face, left of its centred label), halfway down the rows that are gold in that column."""
    head = PPM_HEAD.match(ppm)
    width, height = (int(head.group(1)), int(head.group(2))) if head else (0, 0)
    pixels = ppm[head.end():] if head else b""
    if not head or len(pixels) < width * height * 3:
        raise RuntimeError("the screen reading is no 8-bit PPM")
    best = None   # (length, row, start)
    for y in range(height):
        for start, length in gold_runs(pixels[y * width * 3:(y + 1) * width * 3]):
            if best is None or length > best[0]:
                best = (length, y, start)
    if best is None:
        return None
    length, row, start = best
    x = start + length // 4

    def gold(y):
        i = (y * width + x) * 3
        return all(lo <= v <= hi for v, lo, hi in zip(pixels[i:i + 3], GOLD_MIN, GOLD_MAX))

    top, bottom = row, row
    while top > 0 and gold(top - 1):
        top -= 1
    while bottom < height - 1 and gold(bottom + 1):
        bottom += 1
    return x, (top + bottom) // 2


def read_screen(env):
    return subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], check=True, capture_output=True,
                          env=env, timeout=20).stdout


def find_button(env, deadline):
    """Polls whole-screen readings until the button shows, waits SETTLE s and takes its point from a second
    reading. Answers (monotonic time of the first reading that showed it, (x, y), the first reading's point)."""
    first = None
    while time.monotonic() < deadline:
        at = time.monotonic()
        point = button_point(read_screen(env))
        if point and first is None:
            first = (at, point)
            time.sleep(SETTLE)
            continue
        if point:
            return first[0], point, first[1]
        first = None   # gone again: the page is still changing
        time.sleep(0.2)
    raise RuntimeError("the login button did not show (no run of %d gold pixels)" % GOLD_RUN)


def watch(xbench, point, env, timeout):
    """vx-xbench waitpixel on point, started and left polling; communicate() answers the matching reading's time."""
    return subprocess.Popen([xbench, "waitpixel", str(point[0]), str(point[1])] + [str(v) for v in GOLD_MIN]
                            + [str(int(timeout * 1000))] + [str(v) for v in GOLD_MAX],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)


def watched(watcher, timeout):
    out, err = watcher.communicate(timeout=timeout)
    if watcher.returncode != 0:
        raise RuntimeError("the login form did not show at the watched point" + (": " + err.strip() if err else ""))
    return float(out)


# ---------------------------------------------------------------------------------- launches
def ms(a, b):
    return round((b - a) * 1000, 1) if a is not None and b is not None else None


def new_result(c, tag):
    return {"contender": c.name, "tag": tag, "loadavg": open("/proc/loadavg").read().split()[:3], "ok": False,
            "request_ms": None, "form_ms": None, "bg_cores": None, "sigkilled": 0}


def background(res, busy0, t0, members_cpu):
    """Cores busy with other work during the launch (machine busy time minus the contender's own)."""
    busy1, t1 = peers.machine_ticks()[0], time.monotonic()
    res["bg_cores"] = round(max(0.0, (busy1 - busy0) / peers.CLK_TCK - members_cpu) / max(t1 - t0, 1e-3), 2)


def tree_cpu(members):
    return sum(st[2] + st[3] for st in members.values()) / peers.CLK_TCK


def launch_ours(c, desk, run_dir, tag, args, state):
    """Our launcher as client.Road starts it; its own pixel watch in the login popup."""
    profile = os.path.join(run_dir, "profiles", tag)
    os.makedirs(profile)
    res = new_result(c, tag)
    log_path = os.path.join(run_dir, "logs", tag + ".log")
    with open(log_path, "wb") as log:
        road, members = None, {}
        try:
            road = client.Road(c, None, desk, profile, tag, log, args.xbench)
            busy0 = peers.machine_ticks()[0]
            road.start()
            road.wait_login_page()
            t = road.t
            res.update(request_ms=ms(t["start"], t["login_request"]), form_ms=ms(t["start"], t["login_form"]))
            members = road.members()
            background(res, busy0, t["start"], tree_cpu(members))
            mac = json.loads(road.platform.get("login/state"))["mac"]
            if mac is not None:
                state["mac"] = mac
            res["ok"] = True
        except (RuntimeError, subprocess.SubprocessError, OSError, ValueError) as error:
            res["error"] = str(error)
        finally:
            if road:
                res["sigkilled"] = road.end(members)
    if not res["ok"]:
        res["log_tail"] = (res.get("error", "") + "\n" + open(log_path, errors="replace").read())[-1500:]
    shutil.rmtree(profile, ignore_errors=True)
    return res


def launch_peer(c, desk, run_dir, tag, args, state):
    """A peer started as the harness starts it, on the login page. Its first launch finds the button's point
    from whole-screen readings (its time is then not counted); later ones watch that one pixel."""
    profile = os.path.join(run_dir, "profiles", tag)
    os.makedirs(profile)
    res = new_result(c, tag)
    env = peers.base_env()
    env.update(desk.env())
    env.update({"HOME": profile, "XDG_CONFIG_HOME": profile + "/.config", "XDG_CACHE_HOME": profile + "/.cache",
                "XDG_DATA_HOME": profile + "/.local/share", "XDG_STATE_HOME": profile + "/.local/state",
                peers.MARK: tag})
    env.update(c.env)
    log_path = os.path.join(run_dir, "logs", tag + ".log")
    point = state["points"].get(c.name)
    with open(log_path, "wb") as log:
        platform, process, watcher, members = None, None, None, {}
        try:
            platform = client.DemoPlatform(os.path.join(profile, "branding.txt"), None, log)
            url = "%s/login/mac/%s/" % (platform.base, urllib.parse.quote(state["mac"], safe="-:"))
            argv = [a.format(url=url, profile=profile) for a in shlex.split(c.cmd)]
            if "/" in argv[0] and not os.path.isabs(argv[0]):
                argv[0] = os.path.join(client.HERE, argv[0])
            if point:   # polling before T0: its own start is not the contender's
                watcher = watch(args.xbench, point, env, args.timeout + 5)
                time.sleep(0.2)
                if watcher.poll() is not None:
                    raise RuntimeError("the watched point shows gold before the start")
            busy0 = peers.machine_ticks()[0]
            t0 = time.monotonic()
            process = subprocess.Popen(argv, env=env, cwd=profile, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                       start_new_session=True)
            client.wait_for(lambda: platform.requested("/login/mac/"), args.timeout, "the login page's request",
                            interval=0.005)
            res["request_ms"] = ms(t0, time.monotonic())
            if point:
                res["form_ms"] = ms(t0, watched(watcher, args.timeout + 10))
                res["point"] = list(point)
                res["ok"] = True
            else:
                shown, point, early = find_button(env, t0 + args.timeout)
                state["points"][c.name] = point
                res.update(point=list(point), first_point=list(early), form_ms=ms(t0, shown))
                res["error"] = "the button's point was found in this launch (whole-screen readings): not counted"
            members = peers.tree([process.pid], peers.MARK, tag)
            background(res, busy0, t0, tree_cpu(members))
            if args.screenshots and shutil.which("import"):
                shot = os.path.join(client.HERE, "results", "login-%s.png" % c.name)
                subprocess.run(["import", "-display", desk.display, "-window", "root", shot],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
        except (RuntimeError, subprocess.SubprocessError, OSError, ValueError) as error:
            res["error"] = str(error)
        finally:
            if watcher and watcher.poll() is None:
                watcher.kill()
                watcher.wait()
            if process:
                res["sigkilled"] = peers.end_procs(members or peers.tree([process.pid], peers.MARK, tag), grace=3.0,
                                                   key=peers.MARK, value=tag, popen=process)
            if platform:
                platform.stop()
    if not res["ok"] and "point" not in res:
        res["log_tail"] = (res.get("error", "") + "\n" + open(log_path, errors="replace").read())[-1500:]
    shutil.rmtree(profile, ignore_errors=True)
    return res


# ---------------------------------------------------------------------------------- report
def ratios(rounds, base):
    """Per round: our client's login form time over base's, or None where either failed."""
    out = []
    for r in rounds:
        a, b = r.get(OURS, {}), r.get(base, {})
        out.append(round(a["form_ms"] / b["form_ms"], 3) if a.get("ok") and b.get("ok") and b.get("form_ms")
                   else None)
    return out


def report(names, rounds, out=sys.stdout):
    w = out.write
    w("\nLaunch -> login form on screen (medians over rounds; ms from the process start):\n\n"
      "| contender | ok | page request ms | login form on screen ms |\n|---|---|---|---|\n")
    for n in names:
        rs = [r[n] for r in rounds if n in r]
        ok = [x for x in rs if x["ok"]]
        w("| %s | %d/%d | %s | %s |\n" % (n, len(ok), len(rs), peers.fmt(peers.med([x["request_ms"] for x in ok])),
                                          peers.fmt(peers.med([x["form_ms"] for x in ok]))))
    w("(page request: the demo platform sees GET /login/mac/...; login form on screen: the first reading of one\n"
      " pixel of the login button that shows gold, r>=181 g>=141 b<=120)\n")
    bases = [b for b in BARE if b in names]
    if OURS in names and bases:
        w("\nPer-round ratios of %s's login form time (same round):\n\n" % OURS)
        w("| against | " + " | ".join("r%d" % (i + 1) for i in range(len(rounds))) + " | median |\n")
        w("|---|" + "---|" * (len(rounds) + 1) + "\n")
        for b in bases:
            rs = ratios(rounds, b)
            w("| %s | %s | %s |\n" % (b, " | ".join(peers.fmt(x, 2) for x in rs), peers.fmt(peers.med(rs), 2)))
    w("\nPer-round raw values (page request ms / login form ms / bg cores):\n\n")
    for i, r in enumerate(rounds):
        w("r%d  " % (i + 1) + "   ".join("%s %s/%s/%s" % (n, peers.fmt(r[n]["request_ms"]), peers.fmt(r[n]["form_ms"]),
                                                         peers.fmt(r[n]["bg_cores"], 2)) for n in names if n in r)
          + "\n")


# ---------------------------------------------------------------------------------- main
def contenders(args, ap):
    ours = client.ClientContender(OURS, args.launcher)
    unsandboxed = client.ClientContender("vx-nosandbox", args.launcher, env=client.NO_SANDBOX)
    every = [ours, unsandboxed] + list(peers.CONTENDERS)
    if not args.only:
        return every
    by = {c.name: c for c in every}
    missing = [n for n in args.only.split(",") if n not in by]
    if missing:
        ap.error("unknown contender(s): %s (have: %s)" % (", ".join(missing), ", ".join(by)))
    return [by[n] for n in args.only.split(",")]


def run(cargs, rest):
    """client.py login: cargs are client.py's own options (build, launcher, xbench, screen, display, json)."""
    ap = argparse.ArgumentParser(prog="client.py login", description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--rounds", "-n", type=int, default=5, help="counted rounds (default 5)")
    ap.add_argument("--warmup", type=int, default=1, help="uncounted rounds first, where the peers' button points"
                    " are found (default 1)")
    ap.add_argument("--only", help="comma-separated contender names, in the order they take turns")
    ap.add_argument("--timeout", type=float, default=30.0, help="s to wait for the page and the form (default 30)")
    ap.add_argument("--settle", type=float, default=1.0, help="s of pause after ending each contender (1)")
    ap.add_argument("--screenshots", action="store_true",
                    help="save results/login-NAME.png of each peer once its form showed")
    ap.add_argument("--list", action="store_true", help="print the contenders and exit")
    args = ap.parse_args(rest)
    args.launcher, args.xbench, args.json = cargs.launcher, cargs.xbench, cargs.json
    chosen = contenders(args, ap)
    if args.list:
        for c in chosen:
            print("%-14s %s%s" % (c.name, "".join("%s=%s " % kv for kv in c.env.items()), c.cmd))
        return None
    if args.warmup < 1 and any(c.name != OURS for c in chosen):
        print("note: without a warm-up round each peer's first counted launch finds its button's point and is"
              " not counted", flush=True)
    prepared = set()
    for c in chosen:
        if c.prepare and c.prepare not in prepared:
            prepared.add(c.prepare)
            subprocess.run(c.prepare, shell=True, cwd=client.HERE, check=True)
    os.makedirs(os.path.join(client.HERE, "results"), exist_ok=True)

    names = [c.name for c in chosen]
    state = {"mac": FIXED_MAC, "points": {}}
    run_dir = tempfile.mkdtemp(prefix="bench-login-")
    os.makedirs(os.path.join(run_dir, "profiles"))
    os.makedirs(os.path.join(run_dir, "logs"))
    uptime_start = subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()
    print("start:", uptime_start, flush=True)
    screen = client.Screen(cargs.screen) if not cargs.display else None
    desk, rounds, warmups = None, [], []
    try:
        desk = peers.Desktop(run_dir, display=cargs.display or screen.display)
        print("display %s, %d contenders x (%d warm-up + %d rounds)" % (
            desk.display, len(chosen), args.warmup, args.rounds), flush=True)
        for i in range(args.warmup + args.rounds):
            counted = i >= args.warmup
            label = ("r%d" % (i - args.warmup + 1)) if counted else ("w%d" % (i + 1))
            row = {}
            for c in chosen:
                tag = "login-%s-%s-%d" % (re.sub(r"[^A-Za-z0-9_.-]", "_", c.name), label, os.getpid())
                launch = launch_ours if isinstance(c, client.ClientContender) else launch_peer
                res = launch(c, desk, run_dir, tag, args, state)
                row[c.name] = res
                print("%-4s %-14s req %6s ms  form %6s ms  bg %4s%s%s" % (
                    label, c.name, peers.fmt(res["request_ms"]), peers.fmt(res["form_ms"]),
                    peers.fmt(res["bg_cores"], 2), "  point %d,%d" % tuple(res["point"]) if "point" in res else "",
                    "" if res["ok"] else "  NOT COUNTED: " + res.get("error", "")), flush=True)
                if "log_tail" in res:
                    print("     log tail: " + res["log_tail"][-600:].replace("\n", "\n     "), flush=True)
                time.sleep(args.settle)
            (rounds if counted else warmups).append(row)
    except KeyboardInterrupt:
        print("interrupted; reporting finished rounds", flush=True)
    finally:
        if desk:
            desk.close()
        if screen:
            screen.close()
        shutil.rmtree(run_dir, ignore_errors=True)
    uptime_end = subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()
    print("end:  ", uptime_end)
    print("page: <demo platform>/login/mac/%s/; watched points: %s" % (
        state["mac"], ", ".join("%s %d,%d" % (n, p[0], p[1]) for n, p in state["points"].items()) or "-"))
    if not rounds:
        return None
    report(names, rounds)
    data = {"uptime_start": uptime_start, "uptime_end": uptime_end, "mac": state["mac"],
            "points": state["points"], "contenders": [{"name": c.name, "cmd": c.cmd, "env": c.env} for c in chosen],
            "args": {k: v for k, v in vars(args).items() if k != "json"},
            "ratios": {b: ratios(rounds, b) for b in BARE if b in names and OURS in names},
            "warmup": warmups, "rounds": rounds}
    path = args.json or os.path.join(client.HERE, "results", time.strftime("login-%Y%m%d-%H%M%S.json"))
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
    print("\nraw results: %s" % path)
    return data
