"""The hotkeys' Activated signal of the desktop portal (a portal of the tests' own, fake_portal.py, on a private
session bus): a press arrives only from the portal itself and only with the signal's own argument types; a
malformed signal or one from another client is dropped, and the program goes on."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from gi.repository import GLib

from rig_windows import write_hotkey_settings
from sni import Bus
from xdriver import Program

GALLERY = os.environ["VX_GALLERY"]
HERE = os.path.dirname(os.path.abspath(__file__))
PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"


class PortalSignalTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="vx-portal-signals-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        self.bus = Bus()
        self.addCleanup(self.bus.stop)
        env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, "data"),
                   XDG_CONFIG_HOME=os.path.join(self.home, "config"), XDG_SESSION_TYPE="wayland")
        env.pop("DIDUDA_VX_BRANDING", None)
        self.env = self.bus.env(env)
        write_hotkey_settings(GALLERY, self.env, fullscreen="Ctrl+Shift+A")
        self.portal = subprocess.Popen([sys.executable, os.path.join(HERE, "fake_portal.py")], env=self.env,
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(self.stop_portal)
        self.assertEqual(self.portal.stdout.readline().strip(), "ready")
        self.program = Program(GALLERY, "hotkeys", env=self.env, capture_stderr=True)
        self.addCleanup(self.program.close)
        self.assertEqual([self.program.line() for _ in range(3)],
                         ["registered 2 F10", "registered 3 Ctrl+Shift+A", "ready"])
        self.session = self.portal.stdout.readline().split()[1]
        bound = sorted(self.program.error_line() for _ in range(2))
        self.assertTrue(all("bound through the desktop portal" in line for line in bound), bound)
        self.gallery_name = None

    def stop_portal(self):
        self.portal.stdin.close()
        self.portal.wait(10)
        self.portal.stdout.close()

    def portal_sends(self, command):
        self.portal.stdin.write(command + "\n")
        self.portal.stdin.flush()
        self.assertEqual(self.portal.stdout.readline().strip(), "sent")

    def another_client_sends(self, arguments):
        """Activated sent straight to every connection but the portal's, by the test's own connection."""
        names = self.bus.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                              None, "(as)")[0]
        portal = self.bus.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "GetNameOwner", GLib.Variant("(s)", ("org.freedesktop.portal.Desktop",)), "(s)")[0]
        own = self.bus.connection.get_unique_name()
        for name in names:
            if name.startswith(":") and name not in (portal, own):
                self.bus.connection.emit_signal(name, PATH, SHORTCUTS, "Activated", arguments)
        self.bus.connection.flush_sync(None)
        # A round trip through the bus: what was sent before is routed before anything the portal sends next.
        self.bus.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId", None, "(s)")

    def test_only_the_portals_well_formed_signal_is_a_press(self):
        # Before each of the portal's real presses of the boss key, a signal that must be dropped.
        dropped = [
            ("another client, the full-screen key", lambda: self.another_client_sends(
                GLib.Variant("(osta{sv})", (self.session, "hotkey-3", 0, {})))),
            ("another client, wrong types", lambda: self.another_client_sends(
                GLib.Variant("(os)", (self.session, "hotkey-3")))),
            ("the portal, wrong types", lambda: self.portal_sends("malformed hotkey-3")),
        ]
        for what, send in dropped:
            with self.subTest(what):
                send()
                self.portal_sends("activate hotkey-2")
                self.assertEqual(self.program.line(), "hotkey 2 0 0x79")
                self.assertIsNone(self.program.process.poll())


if __name__ == "__main__":
    unittest.main()
