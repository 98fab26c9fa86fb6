"""The whole road of a new player, on a real X server against the demo platform: the first start installs
the program and takes the newer build the platform offers, the new version logs in, picks a server, plays,
hides and shows, goes full screen, cleans the cache keeping the login, re-selects the server, closes and
is uninstalled. The stages are the tour's (tools/road.py), which checks each on screen, on disk or at the
platform; this test adds what a player would not look at."""
import os
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
from road import Road, read_update_log, version_note  # noqa: E402

BUILD = os.environ["VX_BUILD"]


class RoadTest(unittest.TestCase):
    def setUp(self):
        self.shots = tempfile.mkdtemp(prefix="vx-road-shots-")
        self.road = Road(BUILD, shots=self.shots, say=lambda line: print(line, file=sys.stderr)).open()
        self.addCleanup(self.road.close)

    def test_the_whole_road(self):
        road = self.road
        try:
            self.walk(road)
        except AssertionError:
            print(f"screenshots of the stages so far: {self.shots}", file=sys.stderr)
            raise
        shutil.rmtree(self.shots)

    def walk(self, road):
        road.first_start()
        self.assertTrue((road.home / "Desktop" / f"kelvogo{'《霜鼎》加强版'}.desktop").exists())
        road.updated()
        # The download went through the cache folder; replace mode wrote the installed copy's checksum.
        log = read_update_log(road.update_log)
        self.assertIn(f"Update success.Current Version:{road.next_version}", log)
        self.assertIn("Finish download,current file md5=", log)
        self.assertNotEqual(road.version, road.next_version)
        self.assertEqual(version_note(road.installed), road.next_version)

        road.log_in()
        self.assertEqual([login["account"] for login in road.platform.state("login")["logins"]], ["player1"])
        road.pick_server()
        road.play()
        frame = road.frame
        road.boss_key()
        road.full_screen()
        self.assertIn(frame, road.programs(), "the game frame lives through the window states")
        road.clean_cache()
        road.reselect()
        self.assertNotEqual(road.frame, frame)
        road.close_with_ok()
        self.assertEqual(road.platform.state("game")["refused"], 0)
        road.uninstall()
        # What the uninstall keeps: the data folder and the per-user record.
        self.assertTrue(road.data_folder.is_dir())
        self.assertTrue(any((road.home / "config").rglob("*.conf")))


if __name__ == "__main__":
    unittest.main()
