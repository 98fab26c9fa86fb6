#!/usr/bin/env python3
"""The screenshot key: from the key press (XTEST, through xdotool) to the PNG file in the pictures folder,
for a game view of 1280x800 (the game in full screen on a 1280x800 display), against the demo platform.

Usage: python3 bench/screenshot.py [--shots N] [BUILD_DIR]   (default: 20 shots, build)

Runs itself on a private display (tests/gui/with-display.sh). Each shot waits for the file before the next
key. Prints, in milliseconds, the median and the slowest of: key → file on disk (as this script sees it), and
the frame's own figures from its debug line: request → picture from WebKit, request → the frame hears that
the file is written, and the encoding and writing alone (on a thread of its own while the frame goes on). Then
whether the game stutters while it saves: the game page (the platform's stalls=1) reports every frame that comes
more than 100 ms after the one before; the count and the longest are printed for the shots and, to compare,
for an equally long stretch of play without shots just before them.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--shots", type=int, default=20)
    parser.add_argument("build", nargs="?", default="build")
    args = parser.parse_args()
    if not os.environ.get("VX_BENCH_ON_DISPLAY"):
        env = dict(os.environ, VX_BENCH_ON_DISPLAY="1", VX_SCREEN="1280x800x24",
                   VX_LAUNCHER=str(Path(args.build).resolve() / "startup" / "diduda-vx"))
        command = [str(ROOT / "tests/gui/with-display.sh"), sys.executable, __file__, "--shots", str(args.shots),
                   args.build]
        sys.exit(subprocess.run(command, env=env, cwd=ROOT / "tests/gui").returncode)
    sys.path.insert(0, str(ROOT / "tests/gui"))
    from game_road import GameRoadCase, screen_size  # noqa: E402
    from xdriver import key, wait_for  # noqa: E402

    class Road(GameRoadCase):
        def runTest(self):
            pass

    road = Road()
    road.setUp()
    try:
        road.platform.control("game?stalls=1")
        road.start_and_play()
        key("F11")
        wait_for(lambda: any((int(b["w"]), int(b["h"])) == screen_size() for b in road.beacons("resize")),
                 timeout=20, what="the game in full screen")
        folder = Path(road.home, "Pictures", "《霜鼎》加强版登录器")
        to_file, picture, written, encoding = [], [], [], []
        # The load and the full screen may stall; the stretch without shots starts after them.
        wait_for(lambda: road.debug_line("zoom: "), what="the frame settled")
        started = len(road.beacons("stall"))
        idle = time.perf_counter()
        time.sleep(args.shots * 0.3)  # a stretch of play as long as the shots will take, to compare with
        idle = time.perf_counter() - idle
        before_shots = len(road.beacons("stall"))
        shots_start = time.perf_counter()
        for shot in range(args.shots):
            before = set(folder.iterdir()) if folder.exists() else set()
            start = time.perf_counter()
            key("ctrl+shift+a")
            wait_for(lambda: folder.exists() and len(set(folder.iterdir()) - before) == 1, timeout=10, interval=0.002,
                     what="the screenshot file")
            to_file.append((time.perf_counter() - start) * 1000)
            line = wait_for(lambda: road.debug_line("screenshot: saved "), what="the frame's debug line")
            figures = [int(part.split()[-2]) for part in line.split("(", 1)[1].rstrip(")").split(", ")]
            picture.append(figures[0])
            written.append(figures[1])
            encoding.append(figures[2])
        shots_time = time.perf_counter() - shots_start
        stalls = [int(b["ms"]) for b in road.beacons("stall")]
        without, during = stalls[started:before_shots], stalls[before_shots:]
        size = screen_size()
        print(f"screenshot of a {size[0]}x{size[1]} game view, {args.shots} shots (ms): median / slowest")
        for name, values in (("key -> file on disk", to_file), ("request -> WebKit's picture", picture),
                             ("request -> PNG written", written), ("encoding and writing", encoding)):
            print(f"  {name:30} {statistics.median(values):7.1f} / {max(values):7.1f}")
        for name, seconds, found in (("without shots", idle, without), ("during the shots", shots_time, during)):
            print(f"  frames later than 100 ms {name} ({seconds:.1f} s): {len(found)}"
                  + (f", the longest {max(found)} ms" if found else ""))
    finally:
        road.doCleanups()


if __name__ == "__main__":
    main()
