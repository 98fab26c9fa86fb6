"""The program on GNOME 43 as Debian 12 ships it (with-gnome.sh). The launcher, walked to the game against the
demo platform: its hotkeys are X grabs, since GNOME 43's portal has no GlobalShortcuts (nor does Plasma's
backend beside GNOME's give it any), which see keys while an X11 window has the focus and not while a native one
has it; the full-screen key covers the monitor and gives the work area below the top bar back; the boss key
hides the main window and shows it again; and a window the boss key hid comes back in front with the focus by a
double click on its icon, which the AppIndicator extension shows, or without the extension, where the program
has no tray and says so, by `diduda-vx --toggle`. The platform's own parts on the same desktop (the gallery):
the hotkeys' ways with a window of the program in front, the work area, and no tray without the extension."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from desktop_road import SLOW, DesktopRoadCase, x11_window
from game_road import LAUNCHER
from gnome_driver import Seat, leave_overview, screenshot, top_bar, tray_icons
from rig_windows import active_x11_window, native_window, settled, viewable, write_hotkey_settings
from xdriver import Program, wait_for

GALLERY = os.environ["VX_GALLERY"]
F10, F11, SHIFT = 0xffc7, 0xffc8, 0xffe1
GRABBED = "bound as an X key grab, which sees keys only while an X11 window has the focus: "
NO_PORTAL = "the desktop portal offers no GlobalShortcuts (No such interface “org.freedesktop.portal.GlobalShortcuts”)"


class GnomeCase(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="vx-gnome-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        self.env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, "data"),
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"))
        self.env.pop("DIDUDA_VX_BRANDING", None)

    def tray_lines(self, seconds):
        """The gallery's tray debug lines over its first seconds."""
        gallery = Program(GALLERY, "tray", env=self.env, capture_stderr=True)
        self.addCleanup(gallery.close)
        self.assertEqual(gallery.line(), "ready")
        time.sleep(seconds)
        gallery.close()
        return [line for line in list(gallery.error_lines.queue) if line.startswith("tray: ")]


def press_into_x11_window(seat, keysym):
    """A key for the X11 window in front. XWayland may take the first key it gets from the seat's session for
    its keymap: Shift goes first."""
    seat.key(SHIFT)
    seat.key(keysym)


def colours(bar, x, width):
    """The colours in the columns from x on of a picture of the top bar."""
    return {bar[(y * 1280 + column) * 3:(y * 1280 + column) * 3 + 3]
            for y in range(32) for column in range(x, x + width)}


class Session(GnomeCase):
    """With or without the extension."""

    # What the program says of each hotkey, in order: GNOME's own portal has no GlobalShortcuts.
    def expected_hotkey_lines(self):
        return [f"hotkey 2 {GRABBED}{NO_PORTAL}", f"hotkey 3 {GRABBED}{NO_PORTAL}"]

    def test_the_hotkeys_are_x_grabs_that_see_keys_while_a_window_of_ours_has_the_focus(self):
        write_hotkey_settings(GALLERY, self.env)
        program = Program(GALLERY, "hotkeys", env=self.env, capture_stderr=True)
        self.addCleanup(program.close)
        self.assertEqual([program.line() for _ in range(3)], ["registered 2 F10", "registered 3 F11", "ready"])
        expected = self.expected_hotkey_lines()
        self.assertEqual([program.error_line() for _ in expected], expected)
        leave_overview()
        keyboard = Seat()
        self.addCleanup(keyboard.close)
        # A native Wayland window has the focus: GNOME 43 keeps F10 from the program.
        native = native_window()
        self.addCleanup(native.close)
        wait_for(lambda: active_x11_window() == 0, what="the native window's focus")
        keyboard.key(F10)
        # A window of the program has the focus: F11 reaches the program through its grab.
        other = Program(GALLERY, "buttons", env=self.env)
        self.addCleanup(other.close)
        window = other.window()
        wait_for(lambda: active_x11_window() == window, what="the X11 window's focus")
        press_into_x11_window(keyboard, F11)
        self.assertEqual(program.line(), "hotkey 3 0 0x7A")
        self.assertEqual(program.rest(), [])

    def test_the_work_area_leaves_the_top_bar_free(self):
        answer = subprocess.run([GALLERY, "work-area"], env=self.env, check=True, capture_output=True,
                                text=True).stdout.split()
        self.assertEqual(answer[:2], ["work", "area"])
        left, top, right, bottom = (int(v) for v in answer[2:])
        self.assertEqual((left, right, bottom), (0, 1280, 800))
        self.assertGreater(top, 0, "the top bar's height")

class WithoutAppIndicator(GnomeCase):
    """with-gnome.sh with VX_GNOME_APPINDICATOR=0: GNOME as it ships."""

    def test_without_the_extension_there_is_no_tray_and_the_program_says_so(self):
        self.assertEqual(self.tray_lines(3)[-2:], [
            "tray: the XEmbed icon shown",
            "tray: no tray on this desktop (no StatusNotifier host, no XEmbed tray): a hidden window comes back "
            "through the boss key, a new start of the program or --toggle"])


class WithPlasmasBackend(Session):
    """with-gnome.sh with VX_GNOME_SECOND_BACKEND=kde: GNOME on a machine that has Plasma installed too. The portal
    then offers Plasma's GlobalShortcuts on GNOME, and ends the request (2): the hotkeys take the X grab all the
    same."""

    def expected_hotkey_lines(self):
        ended = "not bound by the desktop portal: the desktop portal ended the request"
        did_not_bind = GRABBED + "the desktop portal did not bind it"
        return [f'hotkey 2 "F10" {ended}', f"hotkey 2 {did_not_bind}", f'hotkey 3 "F11" {ended}',
                f"hotkey 3 {did_not_bind}"]


class LauncherOnGnome(DesktopRoadCase):
    """The launcher walked to the game with the seat of the shell's remote-desktop session, then its main window
    under the hotkeys (X grabs, which see keys while an X11 window has the focus) and the desktop's way back to
    a window the boss key hid while a native Wayland window has the focus. The variants below say which way
    back and what the program says of its hotkeys and its tray."""

    hotkey_lines = {2: [f"hotkey 2 {GRABBED}{NO_PORTAL}"], 3: [f"hotkey 3 {GRABBED}{NO_PORTAL}"]}

    def setUp(self):
        super().setUp()
        leave_overview()
        self.seat = Seat()
        self.addCleanup(self.seat.close)

    def picture(self):
        return screenshot()

    def walk(self, way_back):
        self.to_the_game()
        for number, expected in self.hotkey_lines.items():
            self.assertEqual(self.wait_for_lines(f"hotkey {number} ", len(expected)), expected)
        # The full-screen key while the main window has the focus.
        self.assert_full_screen_and_back(self.seat.press)
        # The boss key hides it while it has the focus, and shows it again in front while a window of another
        # X11 program has it.
        self.seat.press("F10")
        self.wait_hidden("the main window hidden by the boss key")
        self.save_picture("hidden")
        other = x11_window()
        self.addCleanup(other.close)
        wait_for(lambda: active_x11_window() not in (0, self.main), timeout=SLOW, what="the other X11 window's focus")
        self.seat.press("F10")
        self.wait_in_front("the main window shown again in front with the focus")
        other.close()
        # Hidden again; with a native window in front, F10 goes to that window, not to the program: the way back
        # is the desktop's.
        self.seat.press("F10")
        self.wait_hidden("the main window hidden again")
        native = native_window()
        self.addCleanup(native.close)
        wait_for(lambda: active_x11_window() == 0, timeout=SLOW, what="the native window's focus")
        self.seat.press("F10")
        way_back()
        self.wait_in_front("the main window back in front with the focus")
        self.save_picture("back")
        self.assertEqual(self.map_events.events, ["unmap", "map", "unmap", "map"])


class LauncherWithAppIndicator(LauncherOnGnome):
    """with-gnome.sh as it is: the launcher's item in the top bar."""

    def test_the_boss_key_full_screen_and_the_icon_in_the_top_bar(self):
        self.walk(self.double_click_the_icon)
        # Held all along, and shown once, with the shell's token.
        self.assert_tray_held()
        tokens = self.launcher_lines("window brought forward with the desktop's activation token ")
        self.assertEqual(len(tokens), 1, tokens)
        self.assertIn(" token gnome-shell/", tokens[0])

    def double_click_the_icon(self):
        """The extension lays the icon out in the top bar and draws it there; it passes a double click on as
        Activate, with an activation token of the shell's. A double click that reaches no host at all is made
        again."""
        x, _, w, _ = wait_for(lambda: (tray_icons() or [None])[0], timeout=SLOW, what="the icon in the top bar")
        wait_for(lambda: len(colours(settled(top_bar), x, w)) > 2, what="the icon drawn")
        for _ in range(3):
            # (While the shell lays the top bar out again, the icon has no place for a moment.)
            x, _, w, _ = wait_for(lambda: (tray_icons() or [None])[0], what="the icon's place")
            self.seat.pointer_to(x + w // 2, 16)
            if (tray_icons() or [(None,)])[0][0] != x:
                continue  # moved meanwhile
            self.seat.double_click()
            try:
                wait_for(lambda: viewable(self.main), timeout=3, what="Activate")
                return
            except AssertionError:
                pass
        self.fail(f"three double clicks on the icon at {tray_icons()}, and the window still hidden")


class LauncherOnStockGnome(LauncherOnGnome):
    """with-gnome.sh with VX_GNOME_APPINDICATOR=0: no tray, and `diduda-vx --toggle` as the way back, which
    GNOME's Settings can bind to a key that works whatever has the focus."""

    def test_the_boss_key_full_screen_and_toggle(self):
        self.walk(self.toggle)
        self.assertEqual(self.launcher_lines("tray: "), [
            "tray: the XEmbed icon shown",
            "tray: no tray on this desktop (no StatusNotifier host, no XEmbed tray): a hidden window comes back "
            "through the boss key, a new start of the program or --toggle"])

    def toggle(self):
        subprocess.run([LAUNCHER, "--toggle"], env=self.env, check=True, timeout=30)


class LauncherWithPlasmasBackend(LauncherOnStockGnome):
    """with-gnome.sh with VX_GNOME_SECOND_BACKEND=kde: the portal offers Plasma's GlobalShortcuts on GNOME and
    ends the request (2); the hotkeys take the X grab all the same."""

    hotkey_lines = {number: [f'hotkey {number} "{key}" not bound by the desktop portal: the desktop portal ended '
                             "the request",
                             f"hotkey {number} {GRABBED}the desktop portal did not bind it"]
                    for number, key in ((2, "F10"), (3, "F11"))}


if __name__ == "__main__":
    unittest.main()
