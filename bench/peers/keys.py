"""keys.py - key latency: the X server's key press -> the page's keydown handler, ours beside the bare window.

Run through client.py:  python3 bench/peers/client.py keys [-n 3] [--count 100] [--json F] [--build DIR]

A page of its own (served here) sends a beacon from its keydown handler; `vx-xbench presskeys` presses a letter
by XTEST and prints the CLOCK_MONOTONIC time at which the X server had each press (after XSync). One press's
latency runs from there to the beacon's arrival here (time.monotonic(), the same clock), so it includes the
beacon's way from the page to this script, which is the same for every contender. (The page's own clock,
performance.timeOrigin + now(), is too coarse for this: WebKit rounds it, and its readings came out below the
press time.) Contenders take turns in every round, each in a fresh profile:

  webkit-floor  the harness's bare WebKitGTK window (floor/floor) on the page
  diduda-vx     our launcher: login and server choice (client.Road), then the game frame on the page

Per contender: the median and 95th percentile of the latencies over all rounds, and how many keydowns the page
saw for how many presses (a key that the page leaves alone must arrive once, not more); then ours over the
floor's median. The goal: within 1.10 x.
"""
import argparse
import http.server
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

import client
import peers

KEY = "a"
PAGE = """<!doctype html><html><head><title>keys</title><style>html,body{margin:0;height:100%;background:#203040}
</style></head><body><script>
var tag = new URLSearchParams(location.search).get("tag");
function beacon(kind, extra) { new Image().src = "/" + kind + "?tag=" + encodeURIComponent(tag) + (extra || ""); }
addEventListener("load", function () { beacon("loaded"); requestAnimationFrame(function () { beacon("frame"); }); });
addEventListener("keydown", function (e) {  // left alone: no preventDefault
  beacon("key", "&k=" + encodeURIComponent(e.key) + "&repeat=" + (e.repeat ? 1 : 0));
});
</script></body></html>"""


class KeyServer:
    """The page and its beacons on 127.0.0.1; client.Road asks url() and recorder.wait() of it."""

    def __init__(self):
        import serve
        self.recorder = serve.Recorder()
        self.keys = {}
        self.lock = threading.Lock()
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                url = urllib.parse.urlsplit(self.path)
                q = dict(urllib.parse.parse_qsl(url.query))
                kind = url.path.strip("/")
                tag = q.get("tag", "")
                if kind == "key":
                    with owner.lock:
                        owner.keys.setdefault(tag, []).append((time.monotonic() * 1000, q.get("k"),
                                                               q.get("repeat") == "1"))
                elif kind in ("loaded", "frame"):
                    owner.recorder.record(tag, kind, {"mono": time.monotonic()})
                body = PAGE.encode() if kind in ("", "page", "play_gamecode") else b""
                self.send_response(200 if body else 204)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def url(self, tag):
        return "http://127.0.0.1:%d/page?tag=%s" % (self.httpd.server_address[1], urllib.parse.quote(tag))

    def taken(self, tag):
        with self.lock:
            return list(self.keys.get(tag, []))

    def stop(self):
        self.httpd.shutdown()


def press(xbench, env, count, pause):
    out = subprocess.run([xbench, "presskeys", str(count), KEY, str(pause)], capture_output=True, text=True,
                         env=env, timeout=count * (pause + 100) / 1000 + 30)
    if out.returncode != 0:
        raise RuntimeError("vx-xbench: " + out.stderr.strip())
    return [float(line) for line in out.stdout.split()]


def measure(server, tag, env, args, focus):
    """Clicks into the page at `focus`, presses, and pairs each press with its keydown."""
    client.run("xdotool", "mousemove", "--sync", str(focus[0]), str(focus[1]), env=env)
    client.run("xdotool", "click", "1", env=env)
    time.sleep(0.5)
    before = len(server.taken(tag))
    pressed = press(args.xbench, env, args.count, args.pause)
    client.wait_for(lambda: len(server.taken(tag)) - before >= len(pressed), 10, "the keydowns", interval=0.05)
    time.sleep(1.0)  # any keydown beyond one per press would come now
    seen = server.taken(tag)[before:]
    latencies = [round(at - t, 3) for t, (at, _, _) in zip(pressed, seen)]
    return {"presses": len(pressed), "keydowns": len(seen), "repeats": sum(1 for s in seen if s[2]),
            "latency_ms": latencies}


def launch_floor(server, desk, run_dir, tag, args):
    profile = os.path.join(run_dir, "profiles", tag)
    os.makedirs(profile)
    env = peers.base_env()
    env.update(desk.env())
    env.update({"HOME": profile, "XDG_CACHE_HOME": profile + "/.cache", "XDG_DATA_HOME": profile + "/.local/share",
                peers.MARK: tag})
    process = subprocess.Popen([os.path.join(client.HERE, "floor", "floor"), server.url(tag), profile + "/webkit"],
                               env=env, cwd=profile, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        ev = server.recorder.wait(tag, ("loaded", "frame"), time.monotonic() + 30)
        if "frame" not in ev:
            raise RuntimeError("the page did not start in the bare window")
        time.sleep(1.0)
        return measure(server, tag, env, args, (640, 400))
    finally:
        peers.end_procs(peers.tree([process.pid], peers.MARK, tag), grace=3.0, key=peers.MARK, value=tag,
                        popen=process)


def launch_ours(server, desk, run_dir, tag, args):
    profile = os.path.join(run_dir, "profiles", tag)
    os.makedirs(profile)
    c = client.ClientContender("diduda-vx", args.launcher)
    with open(os.path.join(run_dir, tag + ".log"), "wb") as log:
        road = client.Road(c, server, desk, profile, tag, log, args.xbench)
        try:
            road.start()
            road.wait_login_page()
            road.log_in()
            road.choose_server()
            if "frame" not in road.wait_game(30):
                raise RuntimeError("the game page did not start")
            window = road.main_window()
            time.sleep(1.0)
            x, y, w, h = road.x.geometry(window)
            return measure(server, tag, road.env, args, (x + w // 2, y + h // 2))
        finally:
            road.end()


def summary(results):
    xs = sorted(v for r in results for v in r["latency_ms"])
    if not xs:
        return None
    return {"median_ms": round(statistics.median(xs), 2), "p95_ms": round(xs[min(len(xs) - 1, int(0.95 * len(xs)))], 2),
            "presses": sum(r["presses"] for r in results), "keydowns": sum(r["keydowns"] for r in results),
            "repeats": sum(r["repeats"] for r in results)}


def run(cargs, rest):
    ap = argparse.ArgumentParser(prog="client.py keys", description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--rounds", "-n", type=int, default=3, help="rounds, each contender once (default 3)")
    ap.add_argument("--count", type=int, default=100, help="presses per launch (default 100)")
    ap.add_argument("--pause", type=int, default=60, help="ms after each release (default 60)")
    args = ap.parse_args(rest)
    args.launcher, args.xbench = cargs.launcher, cargs.xbench
    subprocess.run("make -s -C floor", shell=True, cwd=client.HERE, check=True)
    server = KeyServer()
    run_dir = tempfile.mkdtemp(prefix="bench-keys-")
    os.makedirs(os.path.join(run_dir, "profiles"))
    screen = client.Screen(cargs.screen) if not cargs.display else None
    desk = None
    results = {"webkit-floor": [], "diduda-vx": []}
    try:
        desk = peers.Desktop(run_dir, display=cargs.display or screen.display)
        for i in range(args.rounds):
            for name, launch in (("webkit-floor", launch_floor), ("diduda-vx", launch_ours)):
                tag = "keys-%s-r%d-%d" % (name, i + 1, os.getpid())
                try:
                    res = launch(server, desk, run_dir, tag, args)
                except (RuntimeError, subprocess.SubprocessError, OSError) as error:
                    print("r%d %-13s NOT COUNTED: %s" % (i + 1, name, error), flush=True)
                    continue
                results[name].append(res)
                xs = sorted(res["latency_ms"])
                print("r%d %-13s %3d presses -> %3d keydowns, median %.2f ms" % (
                    i + 1, name, res["presses"], res["keydowns"], statistics.median(xs) if xs else float("nan")),
                    flush=True)
    finally:
        if desk:
            desk.close()
        if screen:
            screen.close()
        server.stop()
        shutil.rmtree(run_dir, ignore_errors=True)
    report = {name: summary(rs) for name, rs in results.items()}
    for name, s in report.items():
        if s:
            print("%-13s key press -> keydown: median %6.2f ms, p95 %6.2f ms; %d presses -> %d keydowns (%d repeats)"
                  % (name, s["median_ms"], s["p95_ms"], s["presses"], s["keydowns"], s["repeats"]))
    if report["webkit-floor"] and report["diduda-vx"]:
        ratio = report["diduda-vx"]["median_ms"] / report["webkit-floor"]["median_ms"]
        report["ratio"] = round(ratio, 3)
        print("ours / floor (median): %.3f x (goal <= 1.10)" % ratio)
    if cargs.json:
        with open(cargs.json, "w") as f:
            json.dump({"results": results, "summary": report}, f, indent=1)
    return report
