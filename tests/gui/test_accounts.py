"""Several accounts at once: two copies of the launcher against the demo platform, each logged in with an
account of its own, then the boss key, the tray, a start while they are hidden and --toggle for both; the
tray of either copy, cache cleaning and a restart (one copy quit, one killed) keep both accounts. A window of
another client that claims to be a copy's is no copy: starts, the boss key, the tray and --toggle pass it by.
The mute and screenshot keys act on the copy in front, whichever copy holds them."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from launcher_road import BOX_SIZE, LauncherRoad, Screen
from xdriver import Program, click, geometry, key, run, send_client_message, visible_windows, wait_for

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "demo-platform"))
from demo_platform import DemoPlatform, launcher_environment  # noqa: E402

LAUNCHER = os.environ["VX_LAUNCHER"]


def mapped(window):
    return "IsViewable" in run("xwininfo", "-id", str(window))


def children(pid):
    result = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True)
    return [int(p) for p in result.stdout.split()]


class Copy:
    """One start of the launcher; its main window once it has one."""

    def __init__(self, env, platform, *arguments):
        self.program = Program(LAUNCHER, *arguments, env=env, capture_stderr=True)
        self.pid = self.program.process.pid
        self.road = LauncherRoad(Screen(), platform.control, lambda: [self.pid], process=self.program.process)
        self.main = None

    def debug_lines(self, prefix):
        return [line for line in list(self.program.error_lines.queue) if line.startswith(prefix)]

    def cleaning_ended(self):
        """Whether the copy's cache cleaning is done: it lets the web data go after its folder line (nothing
        else can use the web data in the middle of a cleaning)."""
        lines = list(self.program.error_lines.queue)
        start = next((i for i, line in enumerate(lines) if line.startswith("临时文件夹路径为:")), None)
        return start is not None and any(line.startswith("web data: let go") for line in lines[start:])

    def kill(self):
        for child in children(self.pid):
            os.kill(child, signal.SIGKILL)
        if self.program.process.poll() is None:
            os.kill(self.pid, signal.SIGKILL)
            self.program.process.wait()


class SeveralAccountsTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="vx-accounts-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        branding = os.path.join(self.home, "branding.txt")
        self.platform = DemoPlatform("--branding-out", branding, "--quiet")
        self.addCleanup(self.platform.stop)
        self.env = launcher_environment(self.home, branding)
        self.copies = []
        self.addCleanup(lambda: [c.kill() for c in self.copies])

    def loads(self):
        return [b for b in self.platform.state("game")["beacons"] if b.get("event") == "load"]

    def play(self, account, logged_in=False):
        """Starts a copy and plays the first server with `account`: logs in on the form (the form must be there:
        no login carried over from another copy), or, `logged_in`, finds the login kept and the server list at
        once. Waits for the game page of that account."""
        copy = Copy(self.env, self.platform, "1")
        self.copies.append(copy)
        copy.road.popup()
        if not logged_in:
            copy.road.log_in(account)
        copy.road.wait_for_server_list()
        self.assertEqual(copy.road.pick_server()["account"], account)
        self.assertEqual(self.loads()[-1]["account"], account)
        copy.main = copy.road.main_window()
        return copy

    def refresh(self, copy):
        """F5 in the copy's game: the page loads again with the copy's own cookies. Answers the account."""
        before = len(self.loads())
        run("xdotool", "windowactivate", "--sync", str(copy.main))  # the copies lie on top of each other
        x, y, w, h = geometry(copy.main)
        click(x + w // 2, y + h // 2)
        key("F5")
        wait_for(lambda: len(self.loads()) > before, timeout=30, what="the game page after F5")
        return self.loads()[-1]["account"]

    def states(self):
        return [mapped(c.main) for c in self.copies]

    @staticmethod
    def tray_menu(copy, label):
        """Picks the entry of that label in the copy's own tray icon's menu."""
        copy.road.tray_menu(label)

    def test_two_accounts_one_boss_key_and_ways_back(self):
        first = self.play("alice")
        second = self.play("bob")
        self.assertTrue(os.path.isdir(os.path.join(self.home, "data", "kelvogo", "dorn", "slots", "2", "webdata")))
        # Each game keeps its own account, whatever the other copy did.
        self.assertEqual((self.refresh(first), self.refresh(second)), ("alice", "bob"))

        # One press of the boss key hides both copies and the next shows both.
        key("F10")
        wait_for(lambda: self.states() == [False, False], what="both copies hidden by F10")
        key("F10")
        wait_for(lambda: self.states() == [True, True], what="both copies back after F10")

        # A start while every copy is hidden brings them back and starts nothing more.
        key("F10")
        wait_for(lambda: self.states() == [False, False], what="both copies hidden")
        third = Copy(self.env, self.platform, "1")
        self.assertEqual(third.program.process.wait(20), 0)
        wait_for(lambda: self.states() == [True, True], what="both copies shown by a new start")

        # --toggle hides and shows them the way F10 does, and ends at once.
        for expected in ([False, False], [True, True]):
            toggle = subprocess.run([LAUNCHER, "--toggle"], env=self.env, capture_output=True, timeout=20)
            self.assertEqual(toggle.returncode, 0, toggle.stderr)
            wait_for(lambda: self.states() == expected, what=f"--toggle: {expected}")

        # The copy that holds the keys is killed: the other one takes them over, and then finds the killed
        # copy's socket left behind.
        first.kill()
        self.copies.remove(first)
        wait_for(lambda: [line for line in second.debug_lines("copies: removed ")
                          if line.endswith(f"/{first.pid}, whose copy has ended")],
                 what="the remaining copy taking the keys")
        key("F10")
        wait_for(lambda: not mapped(second.main), what="F10 hiding the remaining copy once the holder is gone")
        key("F10")
        wait_for(lambda: mapped(second.main), what="the remaining copy back after F10")

    def test_the_tray_of_either_copy_cleaning_and_a_restart_keep_both_accounts(self):
        first = self.play("alice")
        second = self.play("bob")
        # The tray's 隐藏/显示 of either copy hides and shows both, as F10 does.
        self.tray_menu(second, "隐藏/显示")
        wait_for(lambda: self.states() == [False, False], what="both copies hidden from the second copy's tray")
        self.tray_menu(first, "隐藏/显示")
        wait_for(lambda: self.states() == [True, True], what="both copies shown from the first copy's tray")

        # Cleaning the second copy's cache empties its own slot's cache and keeps both logins.
        slots = Path(self.home, "data", "kelvogo", "dorn", "slots")
        cache = slots / "2" / "webcache" / "WebKitCache"
        cleaned = lambda copy: [line for line in list(copy.program.error_lines.queue) if line.startswith("开始清理")]
        self.tray_menu(second, "清理缓存")
        wait_for(lambda: cleaned(second), timeout=30, what="the second copy's cleaning")
        wait_for(second.cleaning_ended, timeout=30, what="the end of the second copy's cleaning")
        self.assertEqual(cleaned(second)[0], f"开始清理{cache}文件夹")
        self.assertEqual([line for line in cleaned(second) if not line.startswith(f"开始清理{cache}")], [])
        self.assertEqual(cleaned(first), [])
        self.assertEqual((self.refresh(first), self.refresh(second)), ("alice", "bob"))

        # The first copy quits from its tray; the second is killed and leaves its slot's lock behind. Started
        # again, the copies find both accounts, each in its slot.
        self.tray_menu(first, "退出")
        wait_for(lambda: any(geometry(w)[2:] == BOX_SIZE for w in visible_windows(first.pid)),
                 what="the quit question")
        key("Return")
        self.assertEqual(first.program.process.wait(30), 0)
        second.kill()
        self.copies.clear()
        self.assertTrue((slots / "2.lock").exists())
        self.play("alice", logged_in=True)
        self.play("bob", logged_in=True)
        self.assertEqual(sorted(p.name for p in slots.iterdir()), ["1.lock", "2", "2.lock"])

    def test_the_mute_and_screenshot_keys_act_on_the_copy_in_front(self):
        first = self.play("alice")  # holds the hotkeys
        second = self.play("bob")
        for copy in (second, first):
            run("xdotool", "windowactivate", "--sync", str(copy.main))
            key("ctrl+shift+m")
            wait_for(lambda: copy.debug_lines("game page: muted (player 1"), what="the copy in front muted")
            key("ctrl+shift+a")
            wait_for(lambda: copy.debug_lines("screenshot: saved "), what="the copy in front's picture")
        # Each copy heard its own two keys once, and nothing of the other's.
        self.assertEqual([(len(c.debug_lines("game page: muted (player 1")), len(c.debug_lines("screenshot: saved ")))
                          for c in (first, second)], [(1, 1), (1, 1)])
        self.assertEqual([c.debug_lines("game page: sound on") for c in (first, second)], [[], []])

    def test_a_window_that_only_claims_to_be_a_copy_changes_nothing_and_hears_nothing(self):
        # Any client of the display can put a copy's marks on a window; this one is never shown, so a copy
        # that took it for one would think every copy hidden.
        forged = Program(sys.executable, str(Path(__file__).with_name("x_messages.py")), "--forged-copy")
        self.addCleanup(forged.close)
        claimed = int(forged.line().split()[1])
        self.assertEqual(forged.line(), "ready")

        # A start shows the login (play fails at once if the start ends instead).
        copy = self.play("alice")
        subprocess.run(["import", "-window", "root", os.path.join(tempfile.gettempdir(), "vx-forged-copy.png")])

        # Every way the copies speak to each other, with one real copy: the boss key, the tray, a start while
        # it is hidden, --toggle. The copy is hidden and shown each time, and the claimed window hears none.
        key("F10")
        wait_for(lambda: self.states() == [False], what="the copy hidden by F10")
        key("F10")
        wait_for(lambda: self.states() == [True], what="the copy back after F10")
        self.tray_menu(copy, "隐藏/显示")
        wait_for(lambda: self.states() == [False], what="the copy hidden from its tray")
        started = Copy(self.env, self.platform, "1")
        self.assertEqual(started.program.process.wait(20), 0)
        started.program.close()
        wait_for(lambda: self.states() == [True], what="the copy shown by a new start")
        for expected in ([False], [True]):
            toggle = subprocess.run([LAUNCHER, "--toggle"], env=self.env, capture_output=True, timeout=20)
            self.assertEqual(toggle.returncode, 0, toggle.stderr)
            wait_for(lambda: self.states() == expected, what=f"--toggle: {expected}")

        # A message of the test's own comes after whatever the copies sent: nothing is heard before it.
        send_client_message(claimed, "VX_TEST_LAST", [1])
        heard = []
        while (line := forged.line()) != f"VX_TEST_LAST {claimed} 1 0 0 0 0":
            heard.append(line)
        self.assertEqual(heard, [])

    def test_without_copies_toggle_says_so(self):
        toggle = subprocess.run([LAUNCHER, "--toggle"], env=self.env, capture_output=True, text=True, timeout=20)
        self.assertEqual(toggle.returncode, 1)
        self.assertIn("no copy of the program runs", toggle.stderr)


if __name__ == "__main__":
    unittest.main()
