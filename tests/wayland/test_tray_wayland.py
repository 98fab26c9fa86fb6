"""The tray icon in waybar, a real StatusNotifier host: it appears with its tooltip, a left click on it reaches
the window, its menu opens in waybar and each item works, and after a panel restart there is exactly one icon."""
import os
import signal
import subprocess
import time
import unittest

from gi.repository import Gio, GLib

from wldriver import Keyboard, click, grab_rgb, tray_icons
from xdriver import Program, wait_for

GALLERY = os.environ["VX_GALLERY"]
WATCHER = "org.kde.StatusNotifierWatcher"
# The gallery's menu, and how far below the strip waybar draws each item (its menu opens under the icon).
MENU = [("first_one", 1, 33), ("第二", 2, 56), ("third", 3, 79)]


class Session:
    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(self, name, path, interface, method, args, reply):
        return self.bus.call_sync(name, path, interface, method, args, GLib.VariantType(reply),
                                  Gio.DBusCallFlags.NONE, 5000, None).unpack()

    def items(self):
        try:
            return self.call(WATCHER, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
                             GLib.Variant("(ss)", (WATCHER, "RegisteredStatusNotifierItems")), "(v)")[0]
        except GLib.Error:
            return None  # no watcher (the panel is away)

    def item_property(self, service, name):
        bus_name, _, path = service.partition("/")
        return self.call(bus_name, "/" + path, "org.freedesktop.DBus.Properties", "Get",
                         GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", name)), "(v)")[0]

    def watcher_pid(self):
        return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "GetConnectionUnixProcessID", GLib.Variant("(s)", (WATCHER,)), "(u)")[0]


class WaybarTrayTest(unittest.TestCase):
    def setUp(self):
        self.session = Session()
        self.keyboard = Keyboard()  # also gives the seat the pointer that the clicks need
        self.addCleanup(self.keyboard.close)
        self.program = Program(GALLERY, "tray", capture_stderr=True)
        self.addCleanup(self.program.close)
        self.assertEqual(self.program.line(), "ready")
        self.item = wait_for(lambda: (self.session.items() or [None])[0], what="the item registered with waybar")
        self.icon = wait_for(lambda: (tray_icons() or [None])[0], what="the icon drawn in waybar")

    @staticmethod
    def menu_drawn(x, y):
        width, _, pixels = grab_rgb()
        return all(sum(pixels[(y * width + x + dx) * 3:(y * width + x + dx) * 3 + 3]) > 600 for dx in (-40, 40))

    def lines_until(self, wanted):
        seen = []
        while wanted not in seen:
            seen.append(self.program.line())
        return seen

    def test_icon_tooltip_left_click_and_each_menu_item(self):
        self.assertEqual(len(self.session.items()), 1)
        tooltip = self.session.item_property(self.item, "ToolTip")
        self.assertEqual(tooltip[2], "托盘 tray")
        click(*self.icon)
        self.assertIn("tray 0x0201", self.lines_until("tray 0x0201"))
        for label, command, below in MENU:
            with self.subTest(item=label):
                click(*self.icon, button="button3")
                # waybar reads the item's D-Bus menu and draws it, light, below the strip.
                wait_for(lambda: self.menu_drawn(self.icon[0] - 55, below), timeout=20, what="waybar's menu")
                click(self.icon[0] - 55, below)
                self.assertIn(f"command {command}", self.lines_until(f"command {command}"))

    def test_a_restarted_panel_shows_exactly_one_icon(self):
        os.kill(self.session.watcher_pid(), signal.SIGTERM)
        wait_for(lambda: self.session.items() is None, what="the panel gone")
        # The new panel stays for the rest of the session (it ends with sway).
        subprocess.Popen(["waybar"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        wait_for(lambda: self.session.items(), timeout=20, what="the item registered with the new panel")
        wait_for(lambda: len(tray_icons()) == 1, timeout=20, what="one icon in the new panel")
        time.sleep(1)
        self.assertEqual(len(self.session.items()), 1)
        self.assertEqual(len(tray_icons()), 1)
        click(*tray_icons()[0])
        self.assertIn("tray 0x0201", self.lines_until("tray 0x0201"))


if __name__ == "__main__":
    unittest.main()
