"""The tray icon against a StatusNotifier watcher and host (sni_watcher.py, on a private session bus) and an
XEmbed tray (trayer): the item, its properties and its D-Bus menu while a watcher runs, the XEmbed icon
otherwise, and the move between the two when the watcher or the whole bus comes and goes. Both kinds feed
the owner the same callbacks."""
import os
import shutil
import signal
import sys
import tempfile
import unittest

from sni import Bus
from xdriver import Program, click, geometry, key, run, visible_windows, wait_for

GALLERY = os.environ["VX_GALLERY"]
SKIN = os.environ["VX_SKIN_DIR"]
MENU = [(1, "first__one"), (2, "第二"), (3, "third")]  # "_" doubled: it would mark an access key


class TrayTest(unittest.TestCase):
    def setUp(self):
        self.bus = Bus()
        self.addCleanup(self.bus.stop)

    def start_watcher(self, *options):
        watcher = self.bus.start_watcher(os.environ, *options)
        self.addCleanup(watcher.close)
        return watcher

    def start_gallery(self, env=None):
        gallery = Program(GALLERY, "tray", env=env or self.bus.env(os.environ), capture_stderr=True)
        self.addCleanup(gallery.close)
        self.assertEqual(gallery.line(), "ready")
        return gallery

    @staticmethod
    def xembed_icons(program):
        return [w for w in visible_windows(program.process.pid) if geometry(w)[2] <= 32]

    def wait_xembed(self, program, shown):
        wait_for(lambda: bool(self.xembed_icons(program)) == shown, timeout=10,
                 what="the XEmbed icon " + ("in the tray" if shown else "gone"))

    def click_xembed_icon(self, program):
        x, y, w, h = geometry(self.xembed_icons(program)[0])
        click(x + w // 2, y + h // 2)
        self.assertEqual(program.line(), "tray 0x0201")

    def test_item_with_its_menu_while_a_watcher_runs(self):
        self.start_watcher()
        gallery = self.start_gallery()
        item = self.bus.one_item()
        props = item.properties()
        # No icon theme here has the tray picture's name: the host takes the pixels.
        self.assertEqual((props["Id"], props["Title"], props["ToolTip"][2], props["IconName"], props["Status"]),
                         ("diduda-vx", "托盘 tray", "托盘 tray", "", "Active"))
        self.assertFalse(props["ItemIsMenu"])
        self.assertEqual([(w, h, len(argb)) for w, h, argb in props["IconPixmap"]],
                         [(s, s, s * s * 4) for s in (16, 24, 32, 48, 64)])
        # One icon only: the XEmbed tray stays empty.
        self.assertEqual(self.xembed_icons(gallery), [])
        # A left click in the host is the owner's left click.
        item.activate()
        self.assertEqual(gallery.line(), "tray 0x0201")
        revision, entries = item.menu()
        self.assertEqual(entries, MENU)
        for item_id, _ in entries:
            with self.subTest(item=item_id):
                item.click(item_id)
                self.assertEqual(gallery.line(), f"command {item_id}")
        # Opening the menu is the owner's right click; the menu it answers with is the one the host shows.
        self.assertTrue(item.about_to_show())
        self.assertEqual(gallery.line(), "tray 0x0205")
        newer, entries = item.menu()
        self.assertGreater(newer, revision)
        self.assertEqual(entries, MENU + [(4, "右键 1")])
        item.click(4)
        self.assertEqual(gallery.line(), "command 4")
        self.assertEqual(self.xembed_icons(gallery), [], "no menu of the program's own")

    def test_a_panels_menu_library_shows_the_menu_and_runs_its_items(self):
        # libdbusmenu-gtk3, with which panels such as waybar draw the menus of StatusNotifier items.
        self.start_watcher()
        gallery = self.start_gallery()
        item = self.bus.one_item()
        menu = Program(sys.executable, os.path.join(os.path.dirname(__file__), "dbusmenu_menu.py"), item.name,
                       item.menu_path(), env=self.bus.env(os.environ))
        self.addCleanup(menu.close)
        self.assertEqual(menu.line(), "items first_one|第二|third")
        # Opening it is the owner's right click, and the open menu shows the owner's answer.
        self.assertEqual(gallery.line(), "tray 0x0205")
        self.assertEqual(sorted([menu.line(), menu.line()]), ["items first_one|第二|third|右键 1", "shown"])
        key("Down", "Down", "Return")
        self.assertEqual(gallery.line(), "command 2")

    def test_follows_the_watcher_as_it_comes_and_goes(self):
        gallery = self.start_gallery()
        self.wait_xembed(gallery, True)
        self.click_xembed_icon(gallery)
        for round_ in (1, 2):
            with self.subTest(watcher=round_):
                watcher = self.start_watcher()
                item = self.bus.one_item()
                self.assertEqual(watcher.line(), f"registered {item.name}")
                # By the unique name: Debian 12's GNOME AppIndicator extension drops, now and then, an item
                # registered by a well-known name (HACKING.md, GNOME rig).
                self.assertRegex(item.name, r"^:\d+\.\d+$")
                self.wait_xembed(gallery, False)
                item.activate()
                self.assertEqual(gallery.line(), "tray 0x0201")
                # The panel ends (or crashes): the icon goes back to the XEmbed tray.
                watcher.process.send_signal(signal.SIGKILL)
                watcher.close()
                self.wait_xembed(gallery, True)
                self.click_xembed_icon(gallery)
        self.assertIsNone(gallery.process.poll())

    def test_a_watcher_without_a_host_leaves_the_xembed_icon_until_a_host_comes(self):
        watcher = self.start_watcher("--no-host")
        gallery = self.start_gallery()
        self.bus.one_item()
        self.wait_xembed(gallery, True)
        # trayer holds the icon: this desktop has a tray (gui.no_tray has none).
        self.assertEqual([line for line in list(gallery.error_lines.queue) if line.startswith("tray: no tray")], [])
        watcher.process.send_signal(signal.SIGUSR1)
        self.wait_xembed(gallery, False)

    def test_a_missing_or_dying_session_bus_leaves_the_xembed_icon(self):
        missing = dict(os.environ, DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/bus")
        for case in ("missing", "dies"):
            with self.subTest(bus=case):
                if case == "missing":
                    gallery = self.start_gallery(missing)
                else:
                    self.start_watcher()
                    gallery = self.start_gallery()
                    self.bus.one_item()
                    self.wait_xembed(gallery, False)
                    self.bus.stop()
                self.wait_xembed(gallery, True)
                self.click_xembed_icon(gallery)
                self.assertIsNone(gallery.process.poll())
                gallery.close()

    def test_the_icon_name_names_the_tray_picture_where_the_icon_theme_has_it(self):
        # Hosts that prefer a name to the pixels show what the theme has under it: the tray picture (273),
        # which the package installs under that name, or, where the theme has no such name, the pixels.
        self.start_watcher()
        themed = tempfile.mkdtemp(prefix="vx-icons-")
        self.addCleanup(shutil.rmtree, themed, ignore_errors=True)
        apps = os.path.join(themed, "icons", "hicolor", "32x32", "apps")
        os.makedirs(apps)
        shutil.copy(os.path.join(SKIN, "icon-273-32.png"), os.path.join(apps, "diduda-vx-273.png"))
        cases = [("the theme has the tray picture", themed, "diduda-vx-273"),
                 ("no theme has it", os.path.join(themed, "none"), "")]
        for what, data_home, name in cases:
            with self.subTest(what):
                gallery = self.start_gallery(self.bus.env(dict(os.environ, XDG_DATA_HOME=data_home)))
                self.assertEqual(self.bus.one_item().properties()["IconName"], name)
                gallery.close()
                wait_for(lambda: not self.bus.items(), what="the item gone")

    def test_a_hosts_click_brings_the_window_forward_with_the_hosts_token_and_the_time(self):
        self.start_watcher()
        gallery = self.start_gallery()
        window = gallery.window()
        other = Program(GALLERY, "buttons")
        self.addCleanup(other.close)
        other_window = other.window()
        x, y, _, _ = geometry(other_window)
        click(x + 400, y + 5)
        wait_for(lambda: run("xdotool", "getwindowfocus").strip() == str(other_window), what="the other window's focus")
        messages = Program(sys.executable, os.path.join(os.path.dirname(__file__), "x_messages.py"))
        self.addCleanup(messages.close)
        self.assertEqual(messages.line(), "ready")
        item = self.bus.one_item()
        item.provide_activation_token("vx-token-7")
        item.activate()
        self.assertEqual(gallery.line(), "tray 0x0201")
        wait_for(lambda: run("xdotool", "getwindowfocus").strip() == str(window), what="the focus on the window")
        # The token is the window's startup id, which the window manager matches with the desktop's activation.
        self.assertIn('"vx-token-7"', run("xprop", "-id", str(window), "_NET_STARTUP_ID"))
        # One request to activate the window, from an application (1), with the X server's time, not 0.
        first = messages.line()
        while not first.startswith("_NET_ACTIVE_WINDOW "):
            first = messages.line()
        active = [first.split()] + [line.split() for line in messages.rest() if line.startswith("_NET_ACTIVE_WINDOW ")]
        self.assertEqual([(int(m[1]), m[2]) for m in active], [(window, "1")])
        self.assertGreater(int(active[0][3]), 0)


if __name__ == "__main__":
    unittest.main()
