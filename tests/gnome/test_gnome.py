"""The program on GNOME 43 as Debian 12 ships it (with-gnome.sh): the tray item shown by the AppIndicator
extension's host, whose double click brings the window hidden by the boss key back in front with the focus, or
no tray at all without it, where `diduda-vx --toggle` does; the hotkeys as X grabs, since GNOME 43's portal has
no GlobalShortcuts, which see keys while a window of ours has the focus and not while a native one has it; the
maximised window's work area below the top bar."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from gnome_driver import Seat, leave_overview, top_bar, tray_icons
from rig_windows import active_x11_window, native_window, settled, viewable, write_hotkey_settings
from xdriver import Program, wait_for

GALLERY = os.environ["VX_GALLERY"]
PROGRAM = os.environ["VX_PROGRAM"]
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

    def start_boss_key_window(self):
        """The seat's session, then the gallery's boss-key window with F10 and F11 (registered, shown)."""
        write_hotkey_settings(GALLERY, self.env)
        leave_overview()
        seat = Seat()
        self.addCleanup(seat.close)
        gallery = Program(GALLERY, "boss-key", env=self.env, capture_stderr=True)
        self.addCleanup(gallery.close)
        self.assertEqual([gallery.line() for _ in range(3)], ["registered 2 F10", "registered 3 F11", "ready"])
        return seat, gallery, gallery.window()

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

class WithAppIndicator(GnomeCase):
    """with-gnome.sh as it is: the extension on."""

    def test_after_the_boss_key_the_icon_in_the_top_bar_brings_the_window_back_in_front_with_the_focus(self):
        seat, gallery, window = self.start_boss_key_window()
        # The extension lays the icon out in the top bar, and draws it there.
        x, _, w, _ = wait_for(lambda: (tray_icons() or [None])[0], timeout=30, what="the icon in the top bar")
        wait_for(lambda: len(colours(settled(top_bar), x, w)) > 2, what="the icon drawn")
        # The boss key hides the window while it has the focus (an X grab on GNOME 43) ...
        wait_for(lambda: active_x11_window() == window, what="the window's focus")
        press_into_x11_window(seat, F10)
        seen = [gallery.line()]
        while seen[-1] != "hidden":
            seen.append(gallery.line())
        # (The extension may open the item's menu ahead, which reaches the program as a right click's.)
        self.assertEqual([line for line in seen if line != "tray 0x0205"], ["hotkey 2 0 0x79", "hidden"])
        self.assertFalse(viewable(window))
        # ... and with a native window in front, F10 no longer reaches the program: the icon is the way back.
        native = native_window()
        self.addCleanup(native.close)
        wait_for(lambda: active_x11_window() == 0, what="the native window's focus")
        # The extension passes a double click on as Activate, with an activation token of the shell's. A double
        # click that reaches no host at all is made again.
        for _ in range(3):
            # (While the shell lays the top bar out again, the icon has no place for a moment.)
            x, _, w, _ = wait_for(lambda: (tray_icons() or [None])[0], what="the icon's place")
            seat.pointer_to(x + w // 2, 16)
            if (tray_icons() or [(None,)])[0][0] != x:
                continue  # moved meanwhile
            seat.double_click()
            try:
                wait_for(lambda: "tray 0x0201" in list(gallery.lines.queue), timeout=3, what="Activate")
                break
            except AssertionError:
                self.assertEqual(list(gallery.lines.queue), [], "a click that reached the host but not as Activate")
        else:
            self.fail(f"three double clicks on the icon at {tray_icons()}, and no Activate")
        wait_for(lambda: active_x11_window() == window, what="the window in front with the focus")
        self.assertTrue(viewable(window))
        gallery.close()
        # One Activate (the host also asks for the menu as the first click opens it).
        self.assertEqual(list(gallery.lines.queue).count("tray 0x0201"), 1, list(gallery.lines.queue))
        lines = list(gallery.error_lines.queue)
        # Held all along (the XEmbed icon never showed), and shown with the shell's token.
        self.assertEqual([line for line in lines if line.startswith("tray: ")][1:], [], lines)
        self.assertEqual(len([line for line in lines if line.startswith(
            "window brought forward with the desktop's activation token gnome-shell/")]), 1, lines)


class WithoutAppIndicator(GnomeCase):
    """with-gnome.sh with VX_GNOME_APPINDICATOR=0: GNOME as it ships."""

    def test_toggle_brings_the_window_the_boss_key_hid_back_in_front_with_the_focus(self):
        # The way back where nothing shows a hidden window: `diduda-vx --toggle`, which GNOME's Settings can
        # bind to a key that works whatever has the focus.
        seat, gallery, window = self.start_boss_key_window()
        wait_for(lambda: active_x11_window() == window, what="the window's focus")
        press_into_x11_window(seat, F10)
        self.assertEqual([gallery.line(), gallery.line()], ["hotkey 2 0 0x79", "hidden"])
        native = native_window()
        self.addCleanup(native.close)
        wait_for(lambda: active_x11_window() == 0, what="the native window's focus")
        seat.key(F10)  # goes to the native window
        subprocess.run([PROGRAM, "--toggle"], env=self.env, check=True, timeout=30)
        self.assertEqual(gallery.line(), "shown for another copy")
        wait_for(lambda: active_x11_window() == window, what="the window in front with the focus")
        self.assertTrue(viewable(window))
        gallery.close()
        self.assertEqual(gallery.rest(), [])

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


if __name__ == "__main__":
    unittest.main()
