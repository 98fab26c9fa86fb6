"""Hotkeys against the desktop portal's dialects (fake_portal.py, on a private session bus, on an X display):
the shortcuts go in CreateSession's options as well as in BindShortcuts, the session keeps one token from start
to start, a desktop is asked at most once per installation, and every hotkey that the portal did not bind,
short of the player declining it, is an X key grab as well (which the X display here feeds whatever window has
the focus)."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from rig_windows import write_hotkey_settings
from sni import Bus
from xdriver import Program, key

GALLERY = os.environ["VX_GALLERY"]
HERE = os.path.dirname(os.path.abspath(__file__))
GRABBED = "bound as an X key grab, which sees keys only while an X11 window has the focus: "
BOUND_2 = 'hotkey 2 "F10" bound through the desktop portal as "F10"'
BOUND_3 = 'hotkey 3 "CTRL+SHIFT+a" bound through the desktop portal as "CTRL+SHIFT+a"'
SHORTCUTS = [["hotkey-2", "F10"], ["hotkey-3", "CTRL+SHIFT+a"]]


class PortalDialectTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="vx-portal-dialects-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        self.bus = Bus()
        self.addCleanup(self.bus.stop)
        env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, "data"),
                   XDG_CONFIG_HOME=os.path.join(self.home, "config"), XDG_SESSION_TYPE="wayland")
        env.pop("DIDUDA_VX_BRANDING", None)
        self.env = self.bus.env(env)
        write_hotkey_settings(GALLERY, self.env, fullscreen="Ctrl+Shift+A")
        self.log = os.path.join(self.home, "portal.log")
        self.portal = None

    def start_portal(self, dialect, *options):
        if self.portal:
            self.stop_portal()
        open(self.log, "w").close()
        self.portal = subprocess.Popen([sys.executable, os.path.join(HERE, "fake_portal.py"), "--dialect", dialect,
                                        "--log", self.log, *options], env=self.env, stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, text=True)
        self.addCleanup(self.stop_portal)
        self.assertEqual(self.portal.stdout.readline().strip(), "ready")

    def stop_portal(self):
        if not self.portal:
            return
        self.portal.stdin.close()
        self.portal.wait(10)
        self.portal.stdout.close()
        self.portal = None

    def calls(self):
        with open(self.log) as f:
            return [json.loads(line) for line in f]

    def hotkeys(self, debug_lines, timeout=10.0):
        """Starts the gallery's hotkeys and gives its first `debug_lines` debug lines in order."""
        program = Program(GALLERY, "hotkeys", env=self.env, capture_stderr=True)
        self.addCleanup(program.close)
        self.assertEqual([program.line() for _ in range(3)],
                         ["registered 2 F10", "registered 3 Ctrl+Shift+A", "ready"])
        return program, [program.error_line(timeout) for _ in range(debug_lines)]

    def test_plasma_binds_at_the_sessions_start_without_a_dialog_and_keeps_one_group(self):
        self.start_portal("plasma")
        tokens = []
        for start in (1, 2):
            with self.subTest(start=start):
                program, lines = self.hotkeys(2)
                self.assertEqual(sorted(lines), [BOUND_2, BOUND_3])
                self.assertTrue(self.portal.stdout.readline().startswith("bound "))
                calls = self.calls()
                self.assertEqual([c["method"] for c in calls], ["CreateSession", "ListShortcuts"])
                self.assertEqual(calls[0]["shortcuts"], SHORTCUTS)
                tokens.append(calls[0]["session"])
                self.portal.stdin.write("activate hotkey-2\n")
                self.portal.stdin.flush()
                self.assertEqual(self.portal.stdout.readline().strip(), "sent")
                self.assertEqual(program.line(), "hotkey 2 0 0x79")
                program.close()
                open(self.log, "w").close()
        # The desktop names the program's shortcut group after the token: the same one at every start.
        self.assertEqual(tokens[0], tokens[1])

    def test_a_shortcut_the_desktop_leaves_out_is_asked_for_once_and_grabbed_at_every_start(self):
        self.start_portal("plasma", "--taken", "F10")
        expected = [
            (1, [BOUND_3, 'hotkey 2 "F10" not bound by the desktop portal: the desktop left it out',
                 "hotkey 2 " + GRABBED + "the desktop portal did not bind it"]),
            (2, [BOUND_3, 'hotkey 2 "F10" not bound by the desktop portal: the desktop left it out at an earlier start',
                 "hotkey 2 " + GRABBED + "the desktop portal did not bind it"]),
        ]
        for start, lines in expected:
            with self.subTest(start=start):
                program, seen = self.hotkeys(3)
                self.assertEqual(seen, lines)
                self.assertEqual(self.calls().count("dialog"), 1)
                key("F10")
                self.assertEqual(program.line(), "hotkey 2 0 0x79")
                program.close()

    def test_every_hotkey_the_portal_did_not_bind_is_grabbed_unless_the_player_declined(self):
        def not_bound(reason):
            return [f'hotkey 2 "F10" not bound by the desktop portal: {reason}',
                    f'hotkey 3 "CTRL+SHIFT+a" not bound by the desktop portal: {reason}']

        grabbed = ["hotkey 2 " + GRABBED + "the desktop portal did not bind it",
                   "hotkey 3 " + GRABBED + "the desktop portal did not bind it"]
        late = ["hotkey 2 " + GRABBED + "the desktop portal has not answered",
                "hotkey 3 " + GRABBED + "the desktop portal has not answered"]
        cases = [
            ("ended", not_bound("the desktop portal ended the request"), grabbed),
            ("empty", not_bound("the desktop left it out"), grabbed),
            ("error", not_bound("the desktop portal failed: the fake portal refuses"), grabbed),
            ("garbled", not_bound("the desktop portal answered with arguments of another form"), grabbed),
            ("never", ['hotkey 2 "F10" not bound by the desktop portal yet: no answer in 5 s',
                       'hotkey 3 "CTRL+SHIFT+a" not bound by the desktop portal yet: no answer in 5 s'], late),
            ("decline", not_bound("the player declined the shortcuts"), []),
        ]
        for dialect, refused, grabs in cases:
            with self.subTest(dialect=dialect):
                shutil.rmtree(os.path.join(self.home, "config", "diduda-vx"), ignore_errors=True)
                self.start_portal(dialect)
                program, lines = self.hotkeys(4 if grabs else 2, timeout=15)
                self.assertEqual(sorted(lines), sorted(refused + grabs))
                key("F10", "ctrl+shift+a")
                if grabs:
                    self.assertEqual([program.line(), program.line()], ["hotkey 2 0 0x79", "hotkey 3 6 0x41"])
                time.sleep(0.3)
                self.assertEqual(program.rest(), [])

    def test_a_declined_shortcut_is_not_asked_for_again(self):
        self.start_portal("decline")
        first, _ = self.hotkeys(2)
        first.close()
        self.start_portal("documented")
        program, lines = self.hotkeys(2)
        reason = "the player declined the shortcuts at an earlier start"
        self.assertEqual(lines, [f'hotkey 2 "F10" not bound by the desktop portal: {reason}',
                                 f'hotkey 3 "CTRL+SHIFT+a" not bound by the desktop portal: {reason}'])
        self.assertEqual([c["method"] for c in self.calls()], ["CreateSession", "ListShortcuts"])
        # Removing the kept answers asks again.
        program.close()
        shutil.rmtree(os.path.join(self.home, "config", "diduda-vx"))
        _, lines = self.hotkeys(2)
        self.assertEqual(sorted(lines), [BOUND_2, BOUND_3])


if __name__ == "__main__":
    unittest.main()
