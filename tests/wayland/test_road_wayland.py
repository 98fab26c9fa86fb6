"""The player's road on a Wayland session (the rig: sway with XWayland, waybar, the desktop portal): the program
runs as an X11 client of XWayland. The stages are those of tools/road.py, driven with the rig's virtual
keyboard and sway's pointer instead of the X server's test extension, and the screen is taken with grim.
The boss key works while a native Wayland window has the focus; the full-screen key only while the main window
is in front; a keyboard-layout change between two presses of the boss key changes nothing; the maximised
window fills the output, as nothing tells an X11 client where waybar is. sway floats the program's windows when they first appear (the rig's
rule) but tiles a window that was hidden and shown again, as it does for its users, so the full-screen key is
tried before the first hide, and after a show only the window and the game being back count."""
import os
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import road  # noqa: E402
import wldriver  # noqa: E402
from wldriver import Keyboard, focus_foot, focused, panel_height  # noqa: E402
from xdriver import wait_for  # noqa: E402

BUILD = os.environ["VX_BUILD"]
SHOTS = os.environ.get("VX_RIG_SHOTS")
SLOW = 30  # seconds for a key to travel sway, the portal and the program on a busy machine  # where the README's screenshots are written, when set


class GrimScreenshot:
    """The whole output as RGB bytes, like xdriver's Screenshot (XWayland's root window holds no pixels)."""

    def __init__(self):
        data = subprocess.run(["grim", "-t", "ppm", "-"], check=True, capture_output=True).stdout
        header, rest = data.split(b"\n", 1)
        if header != b"P6":
            raise AssertionError("grim gave no PPM picture")
        size, rest = rest.split(b"\n", 1)
        _, self.pixels = rest.split(b"\n", 1)
        self.width, self.height = (int(v) for v in size.split())

    pixel = road.Screenshot.pixel
    region = road.Screenshot.region
    brightness = road.Screenshot.brightness


class WaylandInput:
    """Stands in for xdotool on the road: keys from the virtual keyboard, the pointer through sway's seat."""

    def __init__(self, keyboard):
        self.keyboard = keyboard
        self.run = road.run

    def click(self, x, y, repeat=1):
        for _ in range(repeat):
            wldriver.click(x, y)

    def key(self, *names):
        self.keyboard.key(*names)

    def command(self, *args):
        if args[:2] == ("xdotool", "type"):
            self.keyboard.type(args[-1])
            return ""
        if args[:2] == ("xdotool", "mousemove"):
            wldriver.swaymsg("seat", "-", "cursor", "set", args[-2], args[-1])
            return ""
        if args[:2] == ("import", "-window"):
            subprocess.run(["grim", args[-1]], check=True)
            return ""
        return self.run(*args)


class WaylandRoad(road.Road):
    def work_area(self):
        """Where a maximised window goes under sway: the whole output. XWayland has no _NET_WORKAREA there and
        waybar, a Wayland panel, reserves its strip only for Wayland windows, so nothing an X11 client can read
        says where the panel is (README: what works where)."""
        return road.screen_rect()


class WaylandRoadTest(unittest.TestCase):
    def setUp(self):
        self.keyboard = Keyboard()
        self.addCleanup(self.keyboard.close)
        driver = WaylandInput(self.keyboard)
        for name, value in (("click", driver.click), ("key", driver.key), ("run", driver.command),
                            ("Screenshot", GrimScreenshot)):
            original = getattr(road, name)
            setattr(road, name, value)
            self.addCleanup(setattr, road, name, original)
        self.shots = SHOTS or tempfile.mkdtemp(prefix="vx-wayland-road-")
        self.road = WaylandRoad(BUILD, shots=self.shots, say=lambda line: print(line, file=sys.stderr)).open()
        self.addCleanup(self.road.close)

    def shot(self, name):
        if SHOTS:
            subprocess.run(["grim", os.path.join(SHOTS, name + ".png")], check=True)

    def main_rect(self):
        return road.geometry(self.road.main)

    def test_login_game_boss_key_and_full_screen(self):
        r = self.road
        r.first_start()
        r.updated()
        r.log_in()
        r.pick_server()
        # The maximised main window fills the output; waybar's strip is reserved for Wayland windows only.
        self.assertGreater(panel_height(), 0)
        self.assertEqual(self.main_rect(), r.work_area())
        # Keys typed on the virtual keyboard reach the game page while it has the focus.
        r.play()
        self.shot("wayland-game")

        # The full-screen key does nothing while another window is in front ...
        focus_foot()
        before = self.main_rect()
        self.keyboard.key("F11")
        time.sleep(1)
        self.assertEqual(self.main_rect(), before)
        self.assertEqual(focused().get("app_id"), "vx-rig-foot")
        # ... and switches full screen while the main window is.
        x, y, w, h = self.main_rect()
        wldriver.click(x + w // 2, y + h // 2)
        wait_for(lambda: (focused() or {}).get("window") == r.main, what="the main window's focus", timeout=SLOW)
        self.keyboard.key("F11")
        wait_for(lambda: self.main_rect() == road.screen_rect(), what="full screen", timeout=SLOW)
        self.keyboard.key("F11")
        wait_for(lambda: self.main_rect() == r.work_area(), what="back to the maximised layout", timeout=SLOW)
        # The boss key while a native Wayland window has the focus: hidden, then shown again.
        bound = r.debug_line('hotkey 2 "F10" bound through the desktop portal')
        self.assertIn('as "F10"', bound)
        focus_foot()
        self.keyboard.key("F10")
        wait_for(lambda: not r.mapped(r.main), what="the main window hidden by the boss key", timeout=SLOW)
        self.shot("wayland-boss-key-hidden")
        # A keyboard-layout change between the two presses.
        self.keyboard.layout("fr")
        self.addCleanup(self.keyboard.layout, "us")
        focus_foot()
        self.keyboard.key("F10")
        wait_for(lambda: r.mapped(r.main), what="the main window shown again", timeout=SLOW)
        self.keyboard.layout("us")
        x, y, w, h = self.main_rect()
        wait_for(lambda: GrimScreenshot().brightness(x, y + 30, w, h - 30) > 32, what="the game shown again",
                 timeout=SLOW)
        self.shot("wayland-boss-key-shown")
        # Hidden again, and brought back by a left click on the icon in waybar's tray.
        focus_foot()
        self.keyboard.key("F10")
        wait_for(lambda: not r.mapped(r.main), what="the main window hidden again", timeout=SLOW)
        icon = wait_for(lambda: (wldriver.tray_icons() or [None])[-1], what="the tray icon", timeout=SLOW)
        wldriver.click(*icon)
        wait_for(lambda: r.mapped(r.main), what="the main window shown from the tray", timeout=SLOW)



if __name__ == "__main__":
    unittest.main()
