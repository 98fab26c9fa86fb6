#!/usr/bin/env python3
"""Benchmarks of the self-update, as ratios against the usual tools in one run:

  download   a 50 MB file from the demo platform on loopback: our transfer loop against `curl -o`
  md5        GetFileMd5 of that file against `openssl md5`

Usage: python3 bench/run.py [BUILD_DIR]   (default: build). Each side runs 5 times; the best time counts.
bench/all.py runs these with the other benches.
"""
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SIZE = 50 * 1024 * 1024
RUNS = 5


def best_time(command, cleanup=None):
    best = None
    for _ in range(RUNS):
        if cleanup:
            cleanup()
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def measure(build):
    """The update benches' best times in seconds: ours and the usual tool's, for the download and the MD5."""
    bench = Path(build).resolve() / "bench" / "vx_update_bench"
    with tempfile.TemporaryDirectory() as folder:
        folder = Path(folder)
        offers = folder / "offers"
        offers.mkdir()
        (offers / "good").write_bytes(os.urandom(SIZE))
        server = subprocess.Popen(
            [sys.executable, str(ROOT / "tools/demo-platform/server.py"), "--port", "0", "--quiet",
             "--offers", str(offers), "--newest-version", "bench"],
            stdout=subprocess.PIPE, text=True)
        try:
            port = int(server.stdout.readline())
            url = f"http://127.0.0.1:{port}/download/diduda-vx-bench"
            out = folder / "download"

            def remove():
                out.unlink(missing_ok=True)

            result = {"download_ours_s": best_time([str(bench), "download", url, str(out)], remove),
                      "download_curl_s": best_time(["curl", "-s", "-o", str(out), url], remove),
                      "md5_ours_s": best_time([str(bench), "md5", str(offers / "good")]),
                      "md5_openssl_s": best_time(["openssl", "md5", str(offers / "good")])}
        finally:
            server.terminate()
            server.wait()
            server.stdout.close()
    return result


def main():
    r = measure(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build")
    ours, curl, ours_md5, openssl_md5 = (r["download_ours_s"], r["download_curl_s"], r["md5_ours_s"],
                                         r["md5_openssl_s"])
    mb = SIZE / 1e6
    print(f"download 50 MB: ours {ours:.3f} s ({mb / ours:.0f} MB/s), curl -o {curl:.3f} s "
          f"({mb / curl:.0f} MB/s), ratio ours/curl {ours / curl:.2f}")
    print(f"md5 50 MB: GetFileMd5 {ours_md5:.3f} s, openssl md5 {openssl_md5:.3f} s, "
          f"ratio ours/openssl {ours_md5 / openssl_md5:.2f}")


if __name__ == "__main__":
    main()
