"""The program on Plasma 5.27 as Debian 12 ships it (with-plasma.sh): the tray item held by kded5's watcher and
shown by plasmashell's tray; the hotkeys bound through the desktop portal as the program opens its session, at
every start, without the desktop being asked (Plasma opens its Shortcuts page for that); the boss key from a
native Wayland window, the full-screen key in ours, and the window back in front with the focus after the boss
key and after a click on the icon; the maximised window's work area above the panel."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from kwin_input import FakeInput
from plasma_driver import registered_items, screenshot, strip
from rig_windows import (active_x11_window, changed_columns, first_run, native_window, settled, viewable,
                         write_hotkey_settings)
from xdriver import Program, wait_for

GALLERY = os.environ["VX_GALLERY"]


class PlasmaTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="vx-plasma-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        self.env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, "data"),
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"))
        self.env.pop("DIDUDA_VX_BRANDING", None)

    def test_the_tray_item_is_held_by_the_panel(self):
        gallery = Program(GALLERY, "tray", env=self.env, capture_stderr=True)
        self.addCleanup(gallery.close)
        self.assertEqual(gallery.line(), "ready")
        self.assertRegex(gallery.error_line(),
                         r"^tray: StatusNotifier item org\.kde\.StatusNotifierItem-\d+-1 registered$")
        time.sleep(2)
        gallery.close()
        # Held all along: the XEmbed icon never showed.
        self.assertEqual([line for line in list(gallery.error_lines.queue) if line.startswith("tray: ")], [])

    def test_the_hotkeys_are_bound_through_the_portal_at_every_start_without_asking(self):
        write_hotkey_settings(GALLERY, self.env)
        for start in (1, 2):
            with self.subTest(start=start):
                program = Program(GALLERY, "hotkeys", env=self.env, capture_stderr=True)
                self.addCleanup(program.close)
                self.assertEqual([program.line() for _ in range(3)],
                                 ["registered 2 F10", "registered 3 F11", "ready"])
                self.assertEqual(sorted([program.error_line(), program.error_line()]),
                                 ['hotkey 2 "F10" bound through the desktop portal as "F10"',
                                  'hotkey 3 "F11" bound through the desktop portal as "F11"'])
                program.close()
                # Nothing was left out or declined: the desktop was never asked.
                self.assertFalse(os.path.exists(os.path.join(self.home, "config", "diduda-vx")))

    def test_the_boss_key_from_a_native_window_and_the_icon_bring_the_window_back_in_front(self):
        write_hotkey_settings(GALLERY, self.env)
        seat = FakeInput()
        self.addCleanup(seat.close)
        seat.pointer_to(640, 300)  # off the panel, which lights what the pointer is over
        width, height, _ = screenshot()
        panel_top = int(subprocess.run([GALLERY, "work-area"], env=self.env, check=True, capture_output=True,
                                       text=True).stdout.split()[-1])
        wait_for(lambda: registered_items() == [], what="no other item in the tray")
        empty = settled(lambda: strip(panel_top, height))
        gallery = Program(GALLERY, "boss-key", env=self.env, capture_stderr=True)
        self.addCleanup(gallery.close)
        self.assertEqual([gallery.line() for _ in range(3)], ["registered 2 F10", "registered 3 F11", "ready"])
        window = gallery.window()
        wait_for(lambda: len(registered_items()) == 1, what="the item in the tray")
        # plasmashell draws the icon first in its tray, left of its own icons, which move over; the tasks are
        # in the left half.
        icon = first_run(wait_for(lambda: changed_columns(empty, settled(lambda: strip(panel_top, height)),
                                                          range(width // 2, width), width, height - panel_top),
                                  what="the icon in the panel"))
        native = native_window()
        self.addCleanup(native.close)
        wait_for(lambda: active_x11_window() == 0, what="the native window's focus")
        # The boss key while a native Wayland window has the focus (the portal's shortcut): hidden, then shown in
        # front with the focus.
        for state in ("hidden", "shown"):
            seat.key("F10")
            self.assertEqual([gallery.line(), gallery.line()], ["hotkey 2 0 0x79", state])
        wait_for(lambda: active_x11_window() == window, what="the window in front with the focus")
        # The full-screen key while our window has the focus.
        seat.key("F11")
        self.assertEqual(gallery.line(), "hotkey 3 0 0x7A")
        # Hidden again, and brought back in front with the focus by a click on the icon (Activate).
        seat.key("F10")
        self.assertEqual([gallery.line(), gallery.line()], ["hotkey 2 0 0x79", "hidden"])
        self.assertFalse(viewable(window))
        seat.click((icon[0] + icon[-1]) // 2, (panel_top + height) // 2)
        self.assertEqual(gallery.line(), "tray 0x0201")
        wait_for(lambda: active_x11_window() == window, what="the window in front with the focus")
        self.assertTrue(viewable(window))
        gallery.close()
        self.assertEqual(gallery.rest(), [])
        lines = list(gallery.error_lines.queue)
        self.assertEqual(sorted(line for line in lines if line.startswith("hotkey ")),
                         ['hotkey 2 "F10" bound through the desktop portal as "F10"',
                          'hotkey 3 "F11" bound through the desktop portal as "F11"'])
        self.assertEqual(len([line for line in lines if line.startswith("window brought forward with the desktop's "
                                                                        "activation token ")]), 1, lines)

    def test_the_work_area_ends_where_the_panel_begins(self):
        left, top, right, bottom = (int(v) for v in subprocess.run(
            [GALLERY, "work-area"], env=self.env, check=True, capture_output=True, text=True).stdout.split()[2:])
        width, height, rgb = screenshot()
        self.assertEqual((left, top, right), (0, 0, width))
        self.assertLess(bottom, height)

        def light(y):  # Breeze's light panel, in its middle, where nothing is on it
            return min(rgb[(y * width + width // 2) * 3:(y * width + width // 2 + 300) * 3]) >= 0xB0
        self.assertEqual([y for y in range(bottom, height) if not light(y)], [], "the panel's rows")
        self.assertFalse(light(bottom - 1), "the desktop above the panel")


if __name__ == "__main__":
    unittest.main()
