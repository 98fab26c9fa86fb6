"""The work area that a maximised window fills, on a display with a panel at the top (trayer, with a partial
strut) and a window manager (openbox) that publishes _NET_WORKAREA: from the window manager while it says,
from the panels' struts where it does not (as under XWayland)."""
import os
import subprocess
import unittest

from xdriver import run, wait_for

GALLERY = os.environ["VX_GALLERY"]


def gallery_work_area():
    line = run(GALLERY, "work-area").strip()
    return tuple(int(v) for v in line.removeprefix("work area ").split())


def root_work_area():
    result = subprocess.run(["xprop", "-root", "_NET_WORKAREA"], capture_output=True, text=True).stdout
    if "=" not in result:
        return None
    x, y, w, h = (int(v) for v in result.split("=")[1].split(",")[:4])
    return x, y, x + w, y + h


class WorkAreaTest(unittest.TestCase):
    def test_from_the_window_manager_or_else_from_the_panels_struts(self):
        width, height = (int(v) for v in run("xdotool", "getdisplaygeometry").split())
        self.assertEqual(gallery_work_area(), root_work_area())
        self.assertEqual(root_work_area(), (0, 24, width, height))
        # A dock at the bottom with the older full-length strut.
        dock = subprocess.Popen(["xmessage", "-geometry", "200x40+0+0", "dock"])
        self.addCleanup(dock.kill)
        window = run("xdotool", "search", "--sync", "--onlyvisible", "--class", "Xmessage").split()[0]
        run("xprop", "-id", window, "-f", "_NET_WM_STRUT", "32c", "-set", "_NET_WM_STRUT", "0, 0, 0, 40")
        wait_for(lambda: root_work_area() == (0, 24, width, height - 40), what="openbox's work area with the dock")
        self.assertEqual(gallery_work_area(), (0, 24, width, height - 40))
        # Without _NET_WORKAREA the struts of trayer and the dock still keep the panels free.
        run("xprop", "-root", "-remove", "_NET_WORKAREA")
        self.assertIsNone(root_work_area())
        self.assertEqual(gallery_work_area(), (0, 24, width, height - 40))
        # A dock that is not mapped reserves nothing.
        run("xdotool", "windowunmap", "--sync", window)
        wait_for(lambda: root_work_area() == (0, 24, width, height), what="openbox's work area without the dock")
        run("xprop", "-root", "-remove", "_NET_WORKAREA")
        self.assertEqual(gallery_work_area(), (0, 24, width, height))


if __name__ == "__main__":
    unittest.main()
