"""The Wayland rig itself: the virtual keyboard types into the focused native window with a standard keymap, and
a shortcut bound through the desktop portal is activated by sway's key binding while that window has the focus."""
import os
import queue
import threading
import unittest
from pathlib import Path

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

from wldriver import Keyboard, backend_lines, focus_foot
from xdriver import wait_for

DBusGMainLoop(set_as_default=True)
PORTAL = ("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop")
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"


class PortalClient:
    """A minimal portal client with a main loop of its own, which collects Activated signals."""

    def __init__(self):
        self.bus = dbus.SessionBus(private=True)
        self.portal = self.bus.get_object(*PORTAL)
        self.events = queue.Queue()
        self.loop = GLib.MainLoop()
        self.bus.add_signal_receiver(lambda *args: self.events.put(("activated", str(args[0]), str(args[1]))),
                                     "Activated", SHORTCUTS)
        threading.Thread(target=self.loop.run, daemon=True).start()

    def request(self, method, token, *args):
        sender = self.bus.get_unique_name()[1:].replace(".", "_")
        path = f"/org/freedesktop/portal/desktop/request/{sender}/{token}"
        answers = queue.Queue()
        match = self.bus.add_signal_receiver(lambda code, results: answers.put((int(code), results)), "Response",
                                             "org.freedesktop.portal.Request", path=path)
        # The types are spelled out: dbus-python takes them from the portal's introspection only when that has
        # answered, and the portal may still be starting; a guess from the values would send a{ss}.
        options = dbus.Dictionary({"handle_token": token, "session_handle_token": token}, signature="sv")
        getattr(self.portal, method)(*args, options, dbus_interface=SHORTCUTS)
        try:
            return answers.get(timeout=10)
        finally:
            match.remove()

    def close(self):
        self.loop.quit()
        self.bus.close()


class RigTest(unittest.TestCase):
    def test_the_virtual_keyboard_types_into_the_focused_native_window(self):
        keyboard = Keyboard()
        self.addCleanup(keyboard.close)
        focus_foot()
        target = os.path.join(os.environ["VX_RIG_STATE"], "typed")
        keyboard.type(f"echo 'Typed: A-z_0+9!' > {target}\n")
        wait_for(lambda: os.path.exists(target) and Path(target).read_text() == "Typed: A-z_0+9!\n",
                 what="the line typed into foot")

    def test_a_portal_shortcut_fires_while_a_native_window_has_the_focus(self):
        client = PortalClient()
        self.addCleanup(client.close)
        code, results = client.request("CreateSession", "rig1")
        self.assertEqual(code, 0)
        session = str(results["session_handle"])
        shortcuts = dbus.Array([("toggle", dbus.Dictionary({"description": "toggle", "preferred_trigger": "CTRL+SHIFT+a"},
                                                            signature="sv"))], signature="(sa{sv})")
        code, results = client.request("BindShortcuts", "rig2", dbus.ObjectPath(session), shortcuts, "")
        self.assertEqual(code, 0)
        self.assertEqual([(str(s), str(p["trigger_description"])) for s, p in results["shortcuts"]],
                         [("toggle", "CTRL+SHIFT+a")])
        keyboard = Keyboard()
        self.addCleanup(keyboard.close)
        focus_foot()
        keyboard.key("ctrl+shift+a")
        self.assertEqual(client.events.get(timeout=10), ("activated", session, "toggle"))
        self.assertTrue(any(line.startswith("Fire Ctrl+Shift+a") for line in backend_lines("calls.log")))


if __name__ == "__main__":
    unittest.main()
