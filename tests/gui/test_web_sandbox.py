"""The web pages' processes in bubblewrap's sandbox, with the real launcher against the demo platform: the login
page's process (the launcher's) and the game page's process (the game frame's) run in process, network, mount and
host-name namespaces of their own wherever bubblewrap can make them here; where it cannot (root without the right
to make namespaces), each process says so once on the debug channel and shows its pages without the sandbox."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from game_road import descendants, web_processes
from launcher_road import LauncherRoad, Screen
from xdriver import Program, wait_for

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "demo-platform"))
from demo_platform import DemoPlatform, launcher_environment  # noqa: E402

LAUNCHER = os.environ["VX_LAUNCHER"]
NAMESPACES = ("pid", "net", "mnt", "uts")
# What the browser engine asks of bubblewrap for a page's process (it asks for no user namespace).
SYS = ("/sys/block", "/sys/bus", "/sys/class", "/sys/dev", "/sys/devices")
BWRAP = (["bwrap", "--unshare-pid", "--unshare-uts", "--unshare-net", "--unshare-ipc", "--ro-bind", "/", "/",
          "--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp"] +
         [arg for path in SYS for arg in ("--ro-bind", path, path)] + ["true"])
# Root without the right to make namespaces, as in a container that does not grant it.
WITHOUT_SYS_ADMIN = ["setpriv", "--inh-caps=-sys_admin", "--bounding-set=-sys_admin"]
OFF = "web sandbox: off, "
NOTICE = "notice: 本机无法为网页启用沙箱，游戏网页未经隔离运行"


def namespaces(pid):
    return {name: os.readlink(f"/proc/{pid}/ns/{name}") for name in NAMESPACES}


def bubblewrap_runs():
    """Whether bubblewrap makes here what the browser engine asks of it (so the program must use it)."""
    return shutil.which(BWRAP[0]) is not None and subprocess.run(BWRAP, capture_output=True).returncode == 0


def has_sys_admin():
    effective = re.search(r"CapEff:\s+([0-9a-f]+)", Path("/proc/self/status").read_text()).group(1)
    return bool(int(effective, 16) & (1 << 21))


class WebSandboxTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="vx-sandbox-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        branding = os.path.join(self.home, "branding.txt")
        self.platform = DemoPlatform("--branding-out", branding, "--quiet", "--set", "answer=0")
        self.addCleanup(self.platform.stop)
        self.env = launcher_environment(self.home, branding)

    def start(self, *prefix):
        program = Program(*prefix, LAUNCHER, "1", env=self.env, capture_stderr=True)
        self.addCleanup(self.end, program)
        return program

    @staticmethod
    def end(program):
        for pid in descendants(program.process.pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        program.close()

    def road(self, program):
        return LauncherRoad(Screen(), self.platform.control, lambda: [program.process.pid])

    def popup(self, program):
        return self.road(program).popup()

    def play(self, program):
        """Logs in, picks the first server and answers the game frame's process once the game page loaded."""
        road = self.road(program)
        road.log_in("sandboxed")
        road.pick_server()
        return wait_for(lambda: next((p for p in descendants(program.process.pid)
                                      if "-frameWnd=" in Path(f"/proc/{p}/cmdline").read_text(errors="replace")),
                                     None), what="the game frame's process")

    def assert_confined(self, owner, confined):
        """Every page process of `owner` (there is one at least) runs in namespaces of its own, or in the owner's."""
        pages = wait_for(lambda: web_processes(owner), timeout=30, what="the page's process")
        own = namespaces(owner)
        for page in pages:
            differ = [name for name, value in namespaces(page).items() if value != own[name]]
            self.assertEqual(differ, list(NAMESPACES) if confined else [], f"namespaces of page process {page}")

    @staticmethod
    def notices(program):
        return [line for line in list(program.error_lines.queue) if line.startswith("notice: ")]

    def off_lines(self, program):
        return [line for line in list(program.error_lines.queue) if line.startswith(OFF)]

    def test_the_login_and_game_pages_run_in_the_sandbox_wherever_it_can_run(self):
        confined = bubblewrap_runs()
        program = self.start()
        self.popup(program)
        self.assert_confined(program.process.pid, confined)
        frame = self.play(program)
        self.assert_confined(frame, confined)
        # Said once by each of the two processes, where the sandbox cannot run.
        lines = self.off_lines(program)
        self.assertEqual(len(lines), 0 if confined else 2, lines)
        self.assertTrue(all(line.startswith(OFF + "bubblewrap cannot run here: ") for line in lines), lines)

    def test_webkits_own_switch_turns_the_sandbox_off_and_the_program_says_so(self):
        if not bubblewrap_runs():
            self.skipTest("bubblewrap cannot run here: the switch would change nothing")
        for value, confined, said in [("1", False, [OFF + "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS is set"]),
                                      ("0", True, [])]:
            with self.subTest(value=value):
                self.env["WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"] = value
                program = self.start()
                self.road(program).wait_for_form()
                self.assert_confined(program.process.pid, confined)
                self.assertEqual(self.off_lines(program), said)
                self.end(program)

    def test_without_the_right_to_make_namespaces_the_pages_run_without_the_sandbox(self):
        if os.geteuid() != 0 or not has_sys_admin():
            self.skipTest("needs root with CAP_SYS_ADMIN to take that right away")
        program = self.start(*WITHOUT_SYS_ADMIN)
        self.road(program).wait_for_form()
        self.assertIsNone(program.process.poll(), "the launcher ended")
        self.assert_confined(program.process.pid, False)
        self.assertEqual(self.off_lines(program),
                         [OFF + "bubblewrap cannot run here: bwrap: Creating new namespace failed: "
                                "Operation not permitted"])
        # The player is told once in the game's window; the next start in the same data folder says nothing.
        self.play(program)
        wait_for(lambda: self.notices(program), timeout=30, what="the notice")
        subprocess.run(["import", "-window", "root", os.path.join(tempfile.gettempdir(), "vx-sandbox-notice.png")])
        self.assertEqual(self.notices(program), [NOTICE])
        self.end(program)
        self.platform.control("reset")  # the platform forgets the login: the form again
        again = self.start(*WITHOUT_SYS_ADMIN)
        self.play(again)
        wait_for(lambda: any(line.startswith("web sandbox: the player was told before (")
                             for line in list(again.error_lines.queue)), timeout=30, what="the frame's decision")
        self.assertEqual(self.notices(again), [])


if __name__ == "__main__":
    unittest.main()
