"""The program on Plasma 5.27 as Debian 12 ships it (with-plasma.sh). The launcher, walked to the game against the
demo platform: its tray item held by kded5's watcher and shown by plasmashell's tray; its hotkeys bound through
the desktop portal as it opens its session, without the desktop being asked (Plasma opens its Shortcuts page
for that); the full-screen key covers the monitor and gives the work area above the panel back; the boss key
from a native Wayland window hides the main window and shows it again in front with the focus, and after
another hide a click on the icon does. The platform's own parts on the same desktop (the gallery): the item
held by the panel, the hotkeys bound at a first and a second start without asking, the work area."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from desktop_road import SLOW, DesktopRoadCase
from game_road import work_area
from kwin_input import FakeInput
from plasma_driver import registered_items, screenshot, strip
from rig_windows import active_x11_window, changed_columns, first_run, native_window, settled, write_hotkey_settings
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


class LauncherOnPlasma(DesktopRoadCase):
    """The launcher walked to the game with KWin's fake input, then its main window under the hotkeys, which the
    portal binds, and a click on its icon in the panel."""

    def setUp(self):
        super().setUp()
        self.seat = FakeInput()
        self.addCleanup(self.seat.close)
        self.seat.pointer_to(640, 300)  # off the panel, which lights what the pointer is over

    def picture(self):
        return screenshot()

    def test_the_boss_key_from_a_native_window_full_screen_and_the_icon(self):
        width, height, _ = screenshot()
        panel_top = sum(work_area()[1::2])
        wait_for(lambda: registered_items() == [], what="no other item in the tray")
        empty = settled(lambda: strip(panel_top, height))
        self.to_the_game()
        # Both keys bound through the portal as the program opened its session; nothing was left out or declined,
        # so the desktop was never asked.
        for number, key in ((2, "F10"), (3, "F11")):
            self.assertEqual(self.wait_for_lines(f"hotkey {number} ", 1),
                             [f'hotkey {number} "{key}" bound through the desktop portal as "{key}"'])
        self.assertFalse(os.path.exists(os.path.join(self.env["XDG_CONFIG_HOME"], "diduda-vx",
                                                     "desktop-shortcuts.ini")))
        wait_for(lambda: len(registered_items()) == 1, what="the item held by kded5's watcher")
        # The full-screen key while the main window has the focus.
        self.assert_full_screen_and_back(self.seat.press)
        # The boss key while a native Wayland window has the focus (the portal's shortcut): hidden, then shown in
        # front with the focus.
        native = native_window()
        self.addCleanup(native.close)
        wait_for(lambda: active_x11_window() == 0, timeout=SLOW, what="the native window's focus")
        self.seat.press("F10")
        self.wait_hidden("the main window hidden by the boss key")
        self.save_picture("hidden")
        self.seat.press("F10")
        self.wait_in_front("the main window shown again in front with the focus")
        # Hidden again, and brought back in front with the focus by a click on the icon (Activate). plasmashell
        # draws the item first in its tray, left of its own icons, which move over; the tasks are in the left
        # half. (The panel is compared while no window is maximised: it is opaque behind a maximised one.)
        self.seat.press("F10")
        self.wait_hidden("the main window hidden again")
        icon = first_run(wait_for(lambda: changed_columns(empty, settled(lambda: strip(panel_top, height)),
                                                          range(width // 2, width), width, height - panel_top),
                                  what="the icon in the panel"))
        self.seat.click((icon[0] + icon[-1]) // 2, (panel_top + height) // 2)
        self.wait_in_front("the main window back in front with the focus")
        self.save_picture("back")
        self.assertEqual(self.map_events.events, ["unmap", "map", "unmap", "map"])
        # Held all along, and brought forward once, with plasmashell's token.
        self.assert_tray_held()
        tokens = self.launcher_lines("window brought forward with the desktop's activation token ")
        self.assertEqual(len(tokens), 1, tokens)


if __name__ == "__main__":
    unittest.main()
