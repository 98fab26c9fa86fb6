#!/usr/bin/env python3
"""Every benchmark in one run, then one table of the figures.

  update    download and MD5 of the self-update against curl -o and openssl md5 (run.py)
  cache     cache cleaning (CleanFolder) of 10 000 files against rm -rf (cache.py)
  bosskey   F10 by XTEST -> main window unmapped / mapped again, 200 presses (peers/client.py bosskey)
  login     launch -> login form on screen, our client against the peers on the same login page
            (peers/client.py login)
  peers     start-up and memory of our client against Chromium app mode, surf and a bare WebKitGTK window,
            on the same game page (peers/client.py peers: the shared harness plus our client)
  where     our client's memory per process in the game, and what a second account beside the first adds
            (memwhere.py --accounts 2)

Usage: python3 bench/all.py [--build build] [--only update,cache,bosskey,login,peers,where] [--rounds 5] [--presses 200]
Needs what README.md lists (chromium, surf, xvfb, openbox, xdotool, imagemagick, libxtst-dev, ...).
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
sys.path.insert(0, str(HERE))
import cache  # noqa: E402
import run as update  # noqa: E402

PARTS = ("update", "cache", "bosskey", "login", "peers", "where")
# Our client's figures against these peers, as per-round ratios (same round, so the machine's drift cancels out).
# Against vx-nosandbox (ours with the pages' sandbox off): what the sandbox costs.
RATIOS = (("own_mib", "anon+shmem while playing", ("floor-nocomp", "chromium-app", "vx-nosandbox")),
          ("frame_ms", "first frame (ours from the server click)", ("floor-nocomp", "webkit-floor", "vx-nosandbox")),
          ("hold_cores", "CPU cores while idle in the game", ("floor-nocomp", "webkit-floor")))
BARE = (("floor-nocomp", "bare WebKitGTK window, no compositing"), ("webkit-floor", "bare WebKitGTK window"))


def machine_notes():
    gpu = "a /dev/dri device" if os.path.exists("/dev/dri") else "no GPU device (/dev/dri missing)"
    return "%d cores, %s, Xvfb (software rendering), %s" % (
        os.cpu_count(), gpu, subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip())


def run_script(argv, build):
    """Runs a bench script (its path and arguments) with --build and --json; gives what it wrote."""
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as f:
        path = f.name
    try:
        subprocess.run([sys.executable] + argv + ["--build", str(build), "--json", path], check=True)
        with open(path) as f:
            return json.load(f)
    finally:
        os.unlink(path)


def run_client(what, options, build):
    return run_script([str(HERE / "peers" / "client.py"), what] + options, build)


def med(xs):
    xs = sorted(x for x in xs if x is not None)
    return xs[len(xs) // 2] if len(xs) % 2 else (xs[len(xs) // 2 - 1] + xs[len(xs) // 2]) / 2 if xs else None


def peers_rows(data):
    """(contender, figures...) per contender, medians over the rounds where the page loaded."""
    rows = []
    for c in data["contenders"]:
        n = c["name"]
        ok = [r[n] for r in data["rounds"] if n in r and r[n]["ok"]]
        pick = lambda k: med([x.get(k) for x in ok])  # noqa: E731
        rows.append((n, len(ok), sum(1 for r in data["rounds"] if n in r), pick("login_form_ms"), pick("frame_ms"),
                     pick("loaded_ms"), pick("own_mib"), pick("pss_mib"), pick("cpu_s"), pick("hold_cores"),
                     pick("fps")))
    return rows


def login_rows(data):
    """(contender, launches OK, launches, median page request ms, median login form ms) per contender."""
    rows = []
    for c in data["contenders"]:
        n = c["name"]
        ok = [r[n] for r in data["rounds"] if n in r and r[n]["ok"]]
        rows.append((n, len(ok), sum(1 for r in data["rounds"] if n in r), med([x["request_ms"] for x in ok]),
                     med([x["form_ms"] for x in ok])))
    return rows


def peer_ratios(data, ours="diduda-vx"):
    """(figure, peer, median of the per-round ratios ours / peer, rounds) for RATIOS."""
    out = []
    for key, what, names in RATIOS:
        for name in names:
            ratios = [r[ours][key] / r[name][key] for r in data["rounds"]
                      if ours in r and name in r and r[ours]["ok"] and r[name]["ok"] and r[ours].get(key)
                      and r[name].get(key)]
            if ratios:
                out.append((what, name, med(ratios), len(ratios)))
    return out


def where_rows(rows):
    """(process, MiB) of the first account in the game, the first's total, and what the second adds."""
    first = [(r["process"], r["total"] / 1024) for r in rows if r["stage"] == "in game"]
    second = sum(r["total"] for r in rows if r["stage"] == "2 accounts" and r["process"].endswith(" (account 2)"))
    return first, sum(mib for _, mib in first), second / 1024


def fmt(x, nd=0):
    return "-" if x is None else "%.*f" % (nd, x)


def table(results, notes_start, notes_end):
    out = ["", "## Benchmarks", "", "Machine at the start: " + notes_start, "Machine at the end:   " + notes_end, "",
           "| bench | ours | reference | ours / reference |", "|---|---|---|---|"]
    if "update" in results:
        r = results["update"]
        out.append("| download 50 MB from loopback (best of 5) | %.3f s | curl -o %.3f s | %.2f |" % (
            r["download_ours_s"], r["download_curl_s"], r["download_ours_s"] / r["download_curl_s"]))
        out.append("| MD5 of 50 MB (best of 5) | %.3f s | openssl md5 %.3f s | %.2f |" % (
            r["md5_ours_s"], r["md5_openssl_s"], r["md5_ours_s"] / r["md5_openssl_s"]))
    if "cache" in results:
        r = results["cache"]
        out.append("| cache cleaning, %d files (median of %d) | %.0f ms | rm -rf %.0f ms | %.2f |" % (
            r["files"], r["runs"], r["ours_median_s"] * 1000, r["rm_median_s"] * 1000,
            r["ours_median_s"] / r["rm_median_s"]))
        out.append("| cache cleaning, %d files (best of %d) | %.0f ms | rm -rf %.0f ms | %.2f |" % (
            r["files"], r["runs"], r["ours_best_s"] * 1000, r["rm_best_s"] * 1000, r["ours_best_s"] / r["rm_best_s"]))
    if "bosskey" in results:
        r = results["bosskey"]
        out.append("| boss key F10 -> window unmapped (%d presses) | median %.2f ms, p95 %.2f ms | - | - |" % (
            len(r["hide_us"]), r["hide_median_ms"], r["hide_p95_ms"]))
        out.append("| boss key F10 -> window mapped again (%d presses) | median %.2f ms, p95 %.2f ms | - | - |" % (
            len(r["show_us"]), r["show_median_ms"], r["show_p95_ms"]))
    if "login" in results:
        r = results["login"]
        form = {n: login for n, _, _, _, login in login_rows(r)}
        for name, label in BARE:
            if name in r.get("ratios", {}):
                out.append("| launch -> login form on screen (medians; ratio: median of per-round ratios) | %s ms"
                           " | %s %s ms | %s |" % (fmt(form.get("diduda-vx")), label, fmt(form.get(name)),
                                                   fmt(med(r["ratios"][name]), 2)))
        out += ["", "Login form on screen in each client (medians; ms from the process start to the demo platform's"
                " login page request, and to the first reading where the login button's pixel shows gold):", "",
                "| contender | ok | page request ms | login form ms |", "|---|---|---|---|"]
        for n, ok, total, request, form_ms in login_rows(r):
            out.append("| %s | %d/%d | %s | %s |" % (n, ok, total, fmt(request), fmt(form_ms)))
    if "peers" in results:
        out += ["", "Game page in each client (medians; ours: login form from the launcher's start, game from the"
                " click on a server card, which starts the game process; peers: from the process start):", "",
                "| contender | ok | login form ms | first frame ms | load ms | anon+shmem MiB | PSS MiB | CPU s"
                " | CPU cores in game | fps |", "|---|---|---|---|---|---|---|---|---|---|"]
        for n, ok, total, login, frame, load, own, pss, cpu, hold, fps in peers_rows(results["peers"]):
            out.append("| %s | %d/%d | %s | %s | %s | %s | %s | %s | %s | %s |" % (
                n, ok, total, fmt(login), fmt(frame), fmt(load), fmt(own, 1), fmt(pss, 1), fmt(cpu, 2),
                fmt(hold, 2), fmt(fps)))
        out += ["", "| ours / peer (median of per-round ratios) | peer | ratio | rounds |", "|---|---|---|---|"]
        for what, name, ratio, rounds in peer_ratios(results["peers"]):
            out.append("| %s | %s | %.2f | %d |" % (what, name, ratio, rounds))
        out.append("(CPU s: CPU time of the process tree from the start, ours from the click, to the memory reading"
                   " 5 s after the page's beacons; CPU cores in game: the tree's CPU time over the last 4 s of those"
                   " 5 s, while the page animates)")
    if "where" in results:
        first, total, second = where_rows(results["where"])
        out += ["", "Our client in the game, anon+shmem PSS per process (memwhere.py --accounts 2):", "",
                "| process | MiB |", "|---|---|"] + ["| %s | %.1f |" % row for row in first]
        out.append("| all | %.1f |" % total)
        if second:
            out.append("| a second account beside the first adds | %.1f (%.2f × the first) |" % (second, second / total))
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=str(ROOT / "build"))
    ap.add_argument("--only", default=",".join(PARTS), help="comma-separated parts of: " + ", ".join(PARTS))
    ap.add_argument("--rounds", type=int, default=5, help="login, peers: counted rounds (default 5)")
    ap.add_argument("--presses", type=int, default=200, help="bosskey: presses each way (default 200)")
    ap.add_argument("--json", help="write every figure here")
    args = ap.parse_args()
    parts = args.only.split(",")
    unknown = [p for p in parts if p not in PARTS]
    if unknown:
        ap.error("unknown parts: " + ", ".join(unknown))
    build = Path(args.build).resolve()
    notes_start = machine_notes()
    print("start:", notes_start, flush=True)
    results, t0 = {}, time.monotonic()
    if "update" in parts:
        print("\n# update: download and MD5", flush=True)
        results["update"] = update.measure(build)
    if "cache" in parts:
        print("\n# cache cleaning", flush=True)
        results["cache"] = cache.measure(build)
    if "bosskey" in parts:
        print("\n# boss key", flush=True)
        results["bosskey"] = run_client("bosskey", ["--presses", str(args.presses)], build)
    if "login" in parts:
        print("\n# login form", flush=True)
        results["login"] = run_client("login", ["-n", str(args.rounds)], build)
    if "peers" in parts:
        print("\n# peers", flush=True)
        results["peers"] = run_client("peers", ["-n", str(args.rounds)], build)
    if "where" in parts:
        print("\n# where the memory is", flush=True)
        results["where"] = run_script([str(HERE / "memwhere.py"), "--accounts", "2"], build)
    notes_end = machine_notes()
    print(table(results, notes_start, notes_end))
    print("wall time %.0f s" % (time.monotonic() - t0))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"machine_start": notes_start, "machine_end": notes_end, "results": results}, f, indent=1)


if __name__ == "__main__":
    main()
