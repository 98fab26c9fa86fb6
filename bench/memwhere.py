#!/usr/bin/env python3
"""memwhere.py - where our client's memory is, per process and per kind of mapping, at each stage of the road.

One launch of the launcher against the demo platform on a private display (the peers harness's desktop and
game page), driven as a player would: login form on screen, logged in (server list), in the game. At each stage
every process of the client is read from /proc/PID/smaps and its own memory (anon + shmem, PSS) is split by
kind of mapping:

    heap       the main heap ([heap], brk)
    anon       anonymous mappings without a name: other malloc arenas, WebKit's and JavaScriptCore's own
               heaps, thread stacks that the kernel does not name
    shmem      shared memory (memfd, /dev/shm, SysV): the pictures the web process draws for the UI process
    libs       copy-on-write pages of libraries and programs (relocations, .data, .bss)
    stack      [stack]
    other      anything else

    python3 bench/memwhere.py [--build build] [--json out.json] [--stage-wait 5]
"""
import argparse
import json
import os
import re
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "peers"))
import client  # noqa: E402
import peers  # noqa: E402
import serve  # noqa: E402

KINDS = ("heap", "anon", "shmem", "libs", "stack", "other")
HEADER = re.compile(r"^[0-9a-f]+-[0-9a-f]+ (\S+) \S+ \S+ (\d+)\s*(.*)$")


def kind_of(name, inode, fields):  # noqa: ARG001
    if name == "[heap]":
        return "heap"
    if name.startswith("[stack"):
        return "stack"
    if name.startswith(("/memfd:", "/dev/shm", "/SYSV", "/dev/zero")) or "(deleted)" in name and inode:
        return "shmem"
    if not name or name.startswith("[anon"):
        return "anon"
    if name.startswith("/"):
        return "libs"
    return "other"


def breakdown(pid, by_mapping=None):
    """kB of anon+shmem PSS by kind for one process; {} when it is gone. by_mapping, a dict, gets the same
    per mapping name."""
    out = dict.fromkeys(KINDS, 0)
    try:
        with open("/proc/%d/smaps" % pid) as f:
            text = f.read()
    except OSError:
        return {}
    name, inode, fields = None, 0, {}

    def flush():
        if name is not None:
            kind = kind_of(name, inode, fields)
            rss, pss = fields.get("Rss", 0), fields.get("Pss", 0)
            # smaps gives the proportional share per mapping only in all; its anonymous part is scaled alike
            own = pss if kind == "shmem" else (pss * fields.get("Anonymous", 0) / rss if rss else 0)
            out[kind] += own
            if by_mapping is not None:
                by_mapping[name or "[anon]"] = by_mapping.get(name or "[anon]", 0) + own

    for line in text.splitlines():
        m = HEADER.match(line)
        if m:
            flush()
            inode, name, fields = int(m.group(2)), m.group(3).strip(), {}
            continue
        key, _, value = line.partition(":")
        parts = value.split()
        if parts and parts[-1] == "kB":
            fields[key] = int(parts[0])
    flush()
    return out


def snapshot(road, stage, suffix=""):
    members = road.members()
    rows = []
    for pid in members:
        parts = breakdown(pid)
        if parts:
            rows.append({"stage": stage, "process": road.label(pid, members) + suffix, "pid": pid,
                         "total": sum(parts.values()), **parts})
    return sorted(rows, key=lambda r: -r["total"])


class FurtherAccount(client.Road):
    """A further launcher beside the first, as a player starts one for another account: the same home, the
    same demo platform. It takes a login slot of its own, so its page shows the login form, where it logs in
    with an account of its own."""

    def __init__(self, first, number):
        self.c, self.server, self.tag, self.profile = first.c, first.server, first.tag + "-%d" % number, first.profile
        self.env = dict(first.env, **{peers.MARK: self.tag})
        self.x, self.log, self.platform = first.x, first.log, first.platform
        self.process, self.t, self.number = None, {}, number

    def login_pages(self):
        return sum(line.startswith("/login/mac/") for line in self.platform.get("requests").splitlines())

    def start(self):
        self.pages_before = self.login_pages()
        super().start()

    def log_in(self):
        self.popup()
        client.wait_for(lambda: self.login_pages() > self.pages_before, 30, "the login page of account %d" % self.number)
        super().log_in("player%d" % self.number)


def further_account(first, number, stage_wait):
    """Starts launcher `number` (2, 3, ...), logs it in, picks the first server and waits for its game."""
    with first.server.recorder.cond:
        first.server.recorder.events.pop(first.tag, None)  # the game page reports under the first's tag
    further = FurtherAccount(first, number)
    further.start()
    further.log_in()
    further.choose_server()
    ev = first.server.recorder.wait(first.tag, ("loaded", "frame"), time.monotonic() + 40)
    if "frame" not in ev:
        raise RuntimeError("the game of account %d did not draw" % number)
    time.sleep(stage_wait)
    return further


def print_table(rows, out=sys.stdout):
    print("| stage | process | all MiB | " + " | ".join(KINDS) + " |", file=out)
    print("|---|---|---|" + "---|" * len(KINDS), file=out)
    for r in rows:
        print("| %s | %s | %.1f | %s |" % (r["stage"], r["process"], r["total"] / 1024,
                                           " | ".join("%.1f" % (r[k] / 1024) for k in KINDS)), file=out)
    stages = []
    for r in rows:
        if r["stage"] not in stages:
            stages.append(r["stage"])
    for stage in stages:
        total = sum(r["total"] for r in rows if r["stage"] == stage)
        copies = {}
        for r in rows:
            if r["stage"] == stage:
                copy = r["process"].rpartition(" (account ")[2].rstrip(")") if " (account " in r["process"] else "1"
                copies[copy] = copies.get(copy, 0) + r["total"]
        line = "%s: %.1f MiB in all" % (stage, total / 1024)
        if len(copies) > 1:
            first = copies["1"]
            line += "; " + ", ".join("account %s %.1f MiB (%.2f x the first)" % (k, v / 1024, v / first)
                                     for k, v in sorted(copies.items()) if k != "1")
            line += ", the first %.1f MiB" % (first / 1024)
        print(line, file=out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build")
    ap.add_argument("--launcher")
    ap.add_argument("--xbench")
    ap.add_argument("--json")
    ap.add_argument("--stage-wait", type=float, default=5.0, help="s to let each stage settle before reading")
    ap.add_argument("--trim", action="store_true",
                    help="then make every process give its free heap back (gdb calls malloc_trim) and read again")
    ap.add_argument("--accounts", type=int, choices=(1, 2, 3), default=1,
                    help="2 or 3: then start further launchers beside the first, each logged in with an account "
                    "of its own, and read all in their games")
    ap.add_argument("--top", type=int, default=0, help="list each process's N biggest mappings in the game")
    ap.add_argument("--env", action="append", default=[], metavar="VAR=VALUE", help="extra environment for ours")
    args = ap.parse_args()
    client.default_paths(args)
    sys.path.insert(0, os.path.join(HERE, "peers", "game"))
    import make_assets  # noqa: E402 - the game page's generated pictures and levels, made once
    make_assets.ensure()
    env = dict(e.split("=", 1) for e in args.env)
    run_dir = tempfile.mkdtemp(prefix="memwhere-")
    server = serve.BeaconServer().start()
    screen = client.Screen()
    desk = peers.Desktop(run_dir, display=screen.display, wm=True)
    rows, road = [], None
    try:
        c = client.ClientContender("diduda-vx", args.launcher, env=env)
        os.makedirs(os.path.join(run_dir, "profiles", "m1"))
        with open(os.path.join(run_dir, "road.log"), "wb") as log:
            road = client.Road(c, server, desk, os.path.join(run_dir, "profiles", "m1"), "m1", log, args.xbench)
            road.start()
            road.wait_login_page()
            time.sleep(args.stage_wait)
            rows += snapshot(road, "login form")
            road.log_in()
            time.sleep(args.stage_wait)
            rows += snapshot(road, "server list")
            road.choose_server()
            ev = road.wait_game(30)
            if "frame" not in ev:
                raise RuntimeError("the game did not draw")
            time.sleep(args.stage_wait)
            rows += snapshot(road, "in game")
            if args.top:
                members = road.members()
                for pid in members:
                    maps = {}
                    breakdown(pid, maps)
                    print("%s, the %d biggest mappings (MiB):" % (road.label(pid, members), args.top))
                    for name, kb in sorted(maps.items(), key=lambda m: -m[1])[:args.top]:
                        print("  %7.1f  %s" % (kb / 1024, name))
            if args.trim:
                for pid in road.members():
                    client.subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "call (int)malloc_trim(0)"],
                                          stdout=client.subprocess.DEVNULL, stderr=client.subprocess.DEVNULL)
                rows += snapshot(road, "in game, trimmed")
            further = []
            try:
                for number in range(2, args.accounts + 1):
                    further.append(further_account(road, number, args.stage_wait))
                if further:
                    stage = "%d accounts" % args.accounts
                    rows += snapshot(road, stage)
                    for copy in further:
                        rows += snapshot(copy, stage, " (account %d)" % copy.number)
            finally:
                for copy in further:
                    copy.end()
    finally:
        if road:
            road.end()
        desk.close()
        screen.close()
        server.stop() if hasattr(server, "stop") else None
    print_table(rows)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(rows, f, indent=1)


if __name__ == "__main__":
    main()
