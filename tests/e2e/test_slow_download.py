"""A download too slow to finish, against the demo platform on a real X server: the version service names
a download that sends a byte every 25 s (never 30 s without a byte). At the first start the update fails by
the least rate, the login page shows and the player keeps the version they have; the next start, with the
download at full speed again, updates. Meanwhile the splash shows how far the download is."""
import os
import shutil
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
from road import PAGE_WAIT, SPLASH_SIZE, Road, read_update_log, version_note  # noqa: E402
from xdriver import Program, Screenshot, geometry, run, wait_for  # noqa: E402

BUILD = os.environ["VX_BUILD"]
TOO_SLOW = "The download is too slow: "
# The progress line above the version label, on the splash: text and bar.
PROGRESS = (1114 - 330, 723 - 57, 200, 21)


class SlowDownloadTest(unittest.TestCase):
    def setUp(self):
        self.road = Road(BUILD, say=lambda line: print(line, file=sys.stderr)).open()
        self.addCleanup(self.road.close)

    def start(self, program):
        self.road.launcher = Program(str(program), env=self.road.env, capture_stderr=True)
        self.road.window(SPLASH_SIZE, "the splash")

    def progress_pixels(self):
        left, top, _, _ = geometry(self.road.window(SPLASH_SIZE, "the splash"))
        return Screenshot().region(left + PROGRESS[0], top + PROGRESS[1], *PROGRESS[2:])

    def test_a_trickling_download_fails_the_update_and_the_next_start_updates(self):
        road = self.road
        road.download.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(road.program, road.download)
        # The first start: the splash shows the download's progress while it runs at a readable pace. The
        # version service answers slowly (within its deadline), so the splash is seen without progress first.
        road.platform.control("update?rate_bps=40000&trickle_ms=100")
        self.start(road.download)
        wait_for(lambda: road.requests("/getClientVersion"), timeout=PAGE_WAIT, what="the version check")
        quiet = self.progress_pixels()
        wait_for(lambda: road.requests("/download/"), timeout=PAGE_WAIT, what="the download")
        wait_for(lambda: self.progress_pixels() != quiet, timeout=10, what="the progress on the splash")
        busy = self.progress_pixels()
        wait_for(lambda: self.progress_pixels() != busy, timeout=10, what="the progress to move on")
        shots = os.environ.get("VX_SHOTS")
        if shots:
            run("import", "-window", "root", str(Path(shots) / "splash-downloading.png"))
        # Then a byte every 25 s: the least rate ends it (20 s below 16 KiB a second).
        road.platform.control("update?rate_bps=0.04")
        started = time.monotonic()
        wait_for(road.login_form_shown, timeout=PAGE_WAIT, what="the login form after the too slow download")
        self.assertLess(time.monotonic() - started, 45)
        log = read_update_log(road.update_log)
        self.assertEqual(log.count(TOO_SLOW), 1, log)
        self.assertNotIn("Finish download", log)
        # Nothing half-downloaded stays; the player plays the version they have; the progress is gone.
        self.assertEqual([p.name for p in road.cache_folder.iterdir() if not p.name.endswith(".lock")], [])
        self.assertEqual(version_note(road.installed), road.version)
        wait_for(lambda: self.progress_pixels() == quiet, timeout=10, what="the progress line to go")
        road.launcher.close()
        road.launcher = None

        # The next start asks again and, with the download at full speed, updates.
        road.platform.control("update?rate_bps=0&trickle_ms=0")
        self.start(road.installed)
        offered = road.offered.read_bytes()
        wait_for(lambda: road.installed.read_bytes() == offered, timeout=PAGE_WAIT, what="the installed copy replaced")
        wait_for(road.login_form_shown, timeout=PAGE_WAIT, what="the login form of the new version")
        self.assertEqual(version_note(road.installed), road.next_version)
        log = read_update_log(road.update_log)
        self.assertEqual(log.count(TOO_SLOW), 1)
        self.assertIn(f"Update success.Current Version:{road.next_version}", log)
        self.assertEqual(len(road.requests("/download/")), 2)


if __name__ == "__main__":
    unittest.main()
