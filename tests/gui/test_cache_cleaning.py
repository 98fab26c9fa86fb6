"""Cache cleaning with a real web view against the demo platform: the game's cached script and sprite sheet
are fetched again after the cleaning, the player stays logged in and the game's local storage survives; the
cleaning's worker hands its final command to the user-interface thread and waits for it."""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from xdriver import Program, click, geometry, move, wait_for

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "demo-platform"))
from demo_platform import Browser, DemoPlatform  # noqa: E402

GALLERY = os.environ["VX_GALLERY"]
GAME = "/game/play_gamecode?code=frost&sid={}&svname=%E9%9C%9C%E9%BC%8E%E4%B8%80%E5%8C%BA/"
ASSETS = ["/game/assets/game.js", "/game/assets/sprite.png"]
CLEAR_CACHE_BUTTON = (364 + 39, 52)  # the middle of the gallery's clear-cache button, in the window


def write_cookie(database, host, name, value):
    """Puts one persistent cookie into the browser's cookie store, as a login in another process would."""
    database.parent.mkdir(parents=True, exist_ok=True)
    with sqlite3.connect(database) as db:
        db.execute("CREATE TABLE IF NOT EXISTS moz_cookies (id INTEGER PRIMARY KEY, name TEXT, value TEXT, host TEXT,"
                   " path TEXT, expiry INTEGER, lastAccessed INTEGER, isSecure INTEGER, isHttpOnly INTEGER,"
                   " sameSite INTEGER)")
        db.execute("INSERT INTO moz_cookies (name, value, host, path, expiry, lastAccessed, isSecure, isHttpOnly,"
                   " sameSite) VALUES (?, ?, ?, '/', ?, ?, 0, 1, 1)",
                   (name, value, host, int(time.time()) + 86400, int(time.time())))
    db.close()


class CacheCleaningTest(unittest.TestCase):
    def setUp(self):
        self.platform = DemoPlatform()
        self.addCleanup(self.platform.stop)
        self.home = Path(tempfile.mkdtemp(prefix="vx-cache-"))
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        self.env = dict(os.environ, HOME=str(self.home), XDG_DATA_HOME=str(self.home / "data"),
                        XDG_CONFIG_HOME=str(self.home / "config"), XDG_CACHE_HOME=str(self.home / "cache"),
                        WEBKIT_DISABLE_COMPOSITING_MODE="1")
        self.env.pop("DIDUDA_VX_BRANDING", None)
        settings = subprocess.run([GALLERY, "settings-path"], env=self.env, check=True, capture_output=True,
                                  text=True).stdout.strip()
        self.data = Path(settings[:settings.rindex("res/")])

    def test_cached_files_come_again_while_the_login_and_local_storage_stay(self):
        browser = Browser(self.platform)
        browser.log_in()
        session = next(cookie for cookie in browser.cookies if cookie.name == "vx_session")
        write_cookie(self.data / "webdata" / "cookies.sqlite", "127.0.0.1", session.name, session.value)
        cache = self.data / "webcache" / "WebKitCache"
        (cache / "leftover").mkdir(parents=True)
        (cache / "leftover" / "old.bin").write_bytes(b"x")
        (cache / "desktop.ini").write_bytes(b"x")

        first, second = (self.platform.url(GAME.format(sid)) for sid in (1, 2))
        program = Program(GALLERY, "cache-clean", first, second, env=self.env, capture_stderr=True)
        self.addCleanup(program.close)
        self.assertEqual(program.line(timeout=30), "document " + first)
        self.assertEqual(program.line(timeout=30), "document " + second)
        # The second page found both files in the cache.
        self.assertEqual(sorted(asset["path"] for asset in self.game_state()["assets"]), ASSETS)
        self.assertEqual(program.line(), "ready")
        # The browser writes its disk cache a moment after a load; the cleaning is meant to meet it there.
        wait_for(lambda: len([f for f in cache.glob("*/Records/**/*") if f.is_file()]) >= 2,
                 what="the disk cache's records")
        x, y, _, _ = geometry(program.window())
        click(x + CLEAR_CACHE_BUTTON[0], y + CLEAR_CACHE_BUTTON[1])
        self.assertEqual(program.line(), "cleaning")
        self.assertEqual(program.line(timeout=30), "command 10002 on the user-interface thread")
        self.assertEqual(program.line(), "worker returned after the command was handled")
        self.assertEqual(program.line(timeout=30), "document " + first)
        self.assertEqual(program.line(), "done")

        state = wait_for(lambda: (lambda s: s if len(s["beacons"]) >= 3 else None)(self.game_state()),
                         what="three page loads reported")
        self.assertEqual(sorted(asset["path"] for asset in state["assets"][2:]), ASSETS)
        self.assertEqual([asset["status"] for asset in state["assets"]], [200] * 4)
        self.assertEqual((state["pages"], state["refused"]), (3, 0))
        loads = [beacon for beacon in state["beacons"] if beacon.get("event") == "load"]
        self.assertEqual([beacon["visits"] for beacon in loads], ["1", "2", "3"])

        # Text-mode reading turns the lines' CR LF into a line feed.
        errors = [program.error_line() for _ in range(program.error_lines.qsize())]
        lookups = [line for line in errors if "查找缓存" in line]
        self.assertEqual(len(lookups), 2, errors)
        self.assertEqual(lookups[0], "*******第一次查找缓存:未找到缓存。************")
        self.assertRegex(lookups[1], r"^\*{7}第二次查找缓存:缓存大小为:[1-9]\d*。\*{12}$")
        self.assertIn(f"临时文件夹路径为:{cache}", errors)
        self.assertIn(f"开始清理{cache}文件夹", errors)
        self.assertIn(f"已删除文件:{cache}/leftover/old.bin", errors)
        self.assertTrue((cache / "desktop.ini").exists())
        self.assertFalse((cache / "leftover").exists())
        self.assertTrue((self.data / "webdata" / "cookies.sqlite").exists())

    def test_a_cleaning_keeps_the_web_data_it_uses(self):
        # Behind the game the launcher has no web view left, and the release of its idle web data (3 s after
        # the main window shows, or at the end of an earlier cleaning) can come while a cleaning runs; here it
        # is asked for every 2 ms. The web data stays from the cleaning's first lookup until it has told its
        # end, and goes after it.
        first, second = (self.platform.url(GAME.format(sid)) for sid in (1, 2))
        program = Program(GALLERY, "cache-clean", first, second, "--without-view", env=self.env, capture_stderr=True)
        self.addCleanup(program.close)
        self.assertEqual(program.line(timeout=30), "document " + first)
        self.assertEqual(program.line(timeout=30), "document " + second)
        self.assertEqual(program.line(), "ready")
        cache = self.data / "webcache" / "WebKitCache"
        records = lambda: [f for f in cache.glob("*/Records/**/*") if f.is_file()]  # noqa: E731
        wait_for(lambda: len(records()) >= 2, what="the disk cache's records")
        x, y, _, _ = geometry(program.window())
        click(x + CLEAR_CACHE_BUTTON[0], y + CLEAR_CACHE_BUTTON[1])
        move(0, 0)  # no tooltip for the next window that opens here
        self.assertEqual(program.line(), "view gone")
        self.assertEqual(program.line(), "cleaning")
        self.assertEqual(program.line(timeout=30), "command 10002 on the user-interface thread")
        self.assertEqual(program.line(), "worker returned after the command was handled")
        self.assertEqual(program.line(), "web data let go")
        self.assertEqual(program.line(), "done")
        errors = [program.error_line() for _ in range(program.error_lines.qsize())]
        # The cleaning's own lines, from its first lookup to its last deletion, have no release between them.
        cleaning_lines = [i for i, line in enumerate(errors) if any(
            mark in line for mark in ("查找缓存", "临时文件夹路径为", "开始清理", "删除文件"))]
        cleaning = errors[cleaning_lines[0]:cleaning_lines[-1] + 1]
        self.assertEqual([line for line in cleaning if line.startswith("web data:")], [])
        self.assertEqual(len([line for line in cleaning if "查找缓存" in line]), 2, errors)
        self.assertIn(f"临时文件夹路径为:{cache}", cleaning)
        self.assertEqual(records(), [])

    def game_state(self):
        return self.platform.state("game")


if __name__ == "__main__":
    unittest.main()
