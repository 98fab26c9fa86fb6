#!/usr/bin/env python3
"""Cache cleaning against `rm -rf`: mainwnd::CleanFolder (through vx_cache_bench) and `rm -rf` each delete a
fresh tree of 10 000 small files laid out like the browser's disk cache, taking turns, several runs each.
Ours is the CleanFolder call alone (the cleaning runs inside the running launcher); rm -rf is the whole
command, its start (a few ms) included.

Usage: python3 bench/cache.py [BUILD_DIR] [--runs 7] [--files 10000] [--sync]   (default: build)
The tree is written before each timed run, in a temporary folder on /tmp's file system. Without --sync its
files are still in the page cache only, so the figures are the programs' own work (system calls and the walk);
with --sync they are on disk first, and the disk decides (on this machine's virtual disk, mounted with
discard, about 25 s for both).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PER_FOLDER = 100


def make_tree(root, files, sync):
    """files small files (0.5-4.5 KiB) in folders of PER_FOLDER, two levels down, as the disk cache keeps them."""
    records = root / "Version 17" / "Records"
    for i in range(files):
        if i % PER_FOLDER == 0:
            folder = records / ("%040x" % (i // PER_FOLDER * 2654435761)) / "Resource"
            folder.mkdir(parents=True)
        (folder / ("%040x" % (i * 40503 + 7))).write_bytes(b"x" * (512 + (i * 131) % 4096))
    if sync:
        os.sync()


def count_entries(root):
    return sum(len(dirs) + len(names) for _, dirs, names in os.walk(root))


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def timed_inside(command):
    """The seconds the program says its work took (vx_cache_bench leaves out its own start-up)."""
    return float(subprocess.run(command, check=True, capture_output=True, text=True).stdout)


def measure(build, runs=7, files=10000, sync=False):
    """Seconds of every run of each side (taking turns) and a check that ours left the folder empty."""
    bench = Path(build).resolve() / "bench" / "vx_cache_bench"
    env_ok = os.environ.get("DIDUDA_VX_DEBUG", "") in ("", "0")
    if not env_ok:
        sys.exit("unset DIDUDA_VX_DEBUG: the cleaning would time its debug lines too")
    ours, rm = [], []
    with tempfile.TemporaryDirectory(prefix="vx-cache-bench-") as base:
        tree = Path(base) / "WebKitCache"
        for _ in range(runs):
            make_tree(tree, files, sync)
            ours.append(timed_inside([str(bench), str(tree)]))
            left = count_entries(tree)
            if left:
                sys.exit("CleanFolder left %d entries" % left)
            shutil.rmtree(tree)
            make_tree(tree, files, sync)
            rm.append(timed(["rm", "-rf", str(tree)]))
    return {"files": files, "runs": runs, "synced": sync, "ours_s": ours, "rm_s": rm,
            "ours_median_s": statistics.median(ours), "rm_median_s": statistics.median(rm),
            "ours_best_s": min(ours), "rm_best_s": min(rm)}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("build", nargs="?", default=str(ROOT / "build"))
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--files", type=int, default=10000)
    ap.add_argument("--sync", action="store_true", help="write the tree to disk before each run")
    args = ap.parse_args()
    r = measure(args.build, args.runs, args.files, args.sync)
    print("cache cleaning, %d files, %d runs each: CleanFolder median %.0f ms (best %.0f), rm -rf median %.0f ms "
          "(best %.0f); ratio ours/rm: median %.2f, best %.2f" % (
              r["files"], r["runs"], r["ours_median_s"] * 1000, r["ours_best_s"] * 1000, r["rm_median_s"] * 1000,
              r["rm_best_s"] * 1000, r["ours_median_s"] / r["rm_median_s"], r["ours_best_s"] / r["rm_best_s"]))


if __name__ == "__main__":
    main()
