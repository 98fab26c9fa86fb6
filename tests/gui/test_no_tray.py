"""A desktop with no tray at all (stock GNOME: no StatusNotifier host, no XEmbed tray): the program knows it and
says so on the debug channel. Runs on a display without trayer; gui.tray runs the same gallery beside one."""
import os
import unittest

from sni import Bus
from xdriver import Program

GALLERY = os.environ["VX_GALLERY"]
NO_TRAY = ("tray: no tray on this desktop (no StatusNotifier host, no XEmbed tray): a hidden window comes back "
           "through the boss key, a new start of the program or --toggle")


class NoTrayTest(unittest.TestCase):
    def debug_lines_until(self, program, wanted):
        lines = [program.error_line()]
        while lines[-1] != wanted:
            lines.append(program.error_line())
        return lines

    def test_said_where_no_host_and_no_xembed_tray_shows_the_icon(self):
        for what, watcher_options in (("no watcher", None), ("a watcher without a host", ["--no-host"])):
            with self.subTest(what):
                bus = Bus()
                self.addCleanup(bus.stop)
                if watcher_options is not None:
                    watcher = bus.start_watcher(os.environ, *watcher_options)
                    self.addCleanup(watcher.close)
                gallery = Program(GALLERY, "tray", env=bus.env(os.environ), capture_stderr=True)
                self.addCleanup(gallery.close)
                self.assertEqual(gallery.line(), "ready")
                lines = self.debug_lines_until(gallery, NO_TRAY)
                self.assertEqual(lines[-2], "tray: the XEmbed icon shown")
                gallery.close()


if __name__ == "__main__":
    unittest.main()
