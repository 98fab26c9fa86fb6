"""The program on Plasma 5.27 as Debian 12 ships it (with-plasma.sh): the tray item held by kded5's watcher and
shown by plasmashell's tray, and the hotkeys bound through the desktop portal as the program opens its session,
at every start, without the desktop being asked (Plasma opens its Shortcuts page for that)."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from xdriver import Program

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
        path = subprocess.run([GALLERY, "settings-path"], env=self.env, check=True, capture_output=True,
                              text=True).stdout.strip()
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", newline="") as f:
            f.write("[Setting]\r\nscreentoggle=F10\r\nfullscreen=F11\r\n")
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


if __name__ == "__main__":
    unittest.main()
