"""System-wide hotkeys on a real X server: the keys of the settings file reach a hidden window while another
program has the focus, and a combination that another program holds is refused and said on the debug channel."""
import os
import shutil
import subprocess
import tempfile
import unittest

from xdriver import Program, click, geometry, key, run, wait_for

GALLERY = os.environ["VX_GALLERY"]


class HotkeyTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="vx-hotkeys-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        self.env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, "data"),
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"))
        self.env.pop("DIDUDA_VX_BRANDING", None)
        path = subprocess.run([GALLERY, "settings-path"], env=self.env, check=True, capture_output=True,
                              text=True).stdout.strip()
        self.settings_path = path

    def write_settings(self, *lines):
        os.makedirs(os.path.dirname(self.settings_path), exist_ok=True)
        with open(self.settings_path, "w", newline="") as f:
            f.write("".join(line + "\r\n" for line in ("[Setting]", "screenshots=Ctrl+Shift+A") + lines))

    def hotkeys(self, *expected):
        program = Program(GALLERY, "hotkeys", env=self.env, capture_stderr=True)
        self.addCleanup(program.close)
        self.assertEqual([program.line() for _ in expected], list(expected))
        self.assertEqual(program.line(), "ready")
        return program

    def focus_another_window(self):
        other = Program(GALLERY, "buttons", env=self.env)
        self.addCleanup(other.close)
        window = other.window()
        x, y, _, _ = geometry(window)
        click(x + 400, y + 5)
        wait_for(lambda: run("xdotool", "getwindowfocus").strip() == str(window), what="the other window's focus")

    def test_arrive_while_another_window_has_the_focus_whatever_the_lock_keys(self):
        self.write_settings("screentoggle=F10", "fullscreen=Ctrl+Shift+A")
        program = self.hotkeys("registered 2 F10", "registered 3 Ctrl+Shift+A")
        self.focus_another_window()
        key("F10")
        self.assertEqual(program.line(), "hotkey 2 0 0x79")
        key("ctrl+shift+a")
        self.assertEqual(program.line(), "hotkey 3 6 0x41")
        # Other modifiers make other combinations, which stay with the focused window.
        key("shift+F10", "a", "ctrl+a", "ctrl+shift+a")
        self.assertEqual(program.line(), "hotkey 3 6 0x41")
        key("ctrl+shift+alt+a", "ctrl+F10", "F10")
        self.assertEqual(program.line(), "hotkey 2 0 0x79")
        for locks in (["Caps_Lock"], ["Num_Lock"], ["Caps_Lock", "Num_Lock"]):
            with self.subTest(locks=locks):
                key(*locks)
                try:
                    key("ctrl+shift+a")
                    self.assertEqual(program.line(), "hotkey 3 6 0x41")
                finally:
                    key(*locks)

    def test_a_combination_held_by_another_program_is_refused_and_leaves_nothing_grabbed(self):
        self.write_settings("screentoggle=F10", "fullscreen=F11")
        first = self.hotkeys("registered 2 F10", "registered 3 F11")
        second = self.hotkeys("refused 2 F10", "refused 3 F11")
        self.assertEqual([second.error_line(), second.error_line()],
                         ['hotkey 2 "F10" not registered: the key combination is held by another program',
                          'hotkey 3 "F11" not registered: the key combination is held by another program'])
        self.focus_another_window()
        key("F11")
        self.assertEqual(first.line(), "hotkey 3 0 0x7A")
        self.assertEqual(first.rest(), [])
        # The first program is gone and the refused one holds nothing: a third one gets both keys.
        third = self.hotkeys("registered 2 F10", "registered 3 F11")
        key("F10")
        self.assertEqual(third.line(), "hotkey 2 0 0x79")
        self.assertEqual(second.rest(), [])

    def test_the_same_combination_twice_goes_to_the_first_id(self):
        self.write_settings("screentoggle=Alt+F9", "fullscreen=Alt+F9")
        program = self.hotkeys("registered 2 Alt+F9", "refused 3 Alt+F9")
        self.assertEqual(program.error_line(),
                         'hotkey 3 "Alt+F9" not registered: the key combination is already a hotkey of this program')
        key("alt+F9")
        self.assertEqual(program.line(), "hotkey 2 1 0x78")

    def test_grabbed_again_when_the_keyboard_mapping_changes(self):
        # xmodmap moves F10 to another key code (a core mapping change); another layout moves Y to the key
        # where Z was (an XKB keyboard change).
        cases = [("xmodmap", ["xmodmap", "-e", "keycode 76 = F13", "-e", "keycode 200 = F10"], "F10",
                  "hotkey 2 0 0x79"),
                 ("setxkbmap", ["setxkbmap", "de"], "ctrl+shift+y", "hotkey 3 6 0x59")]
        self.write_settings("screentoggle=F10", "fullscreen=Ctrl+Shift+Y")
        for name, change, keys, expected in cases:
            with self.subTest(change=name):
                run("setxkbmap", "us")
                self.addCleanup(run, "setxkbmap", "us")
                program = self.hotkeys("registered 2 F10", "registered 3 Ctrl+Shift+Y")
                try:
                    self.focus_another_window()
                    key(keys)
                    self.assertEqual(program.line(), expected)
                    run(*change)
                    self.settled_after_regrab(program)
                    key(keys)
                    self.assertEqual(program.line(), expected)
                finally:
                    program.close()

    @staticmethod
    def settled_after_regrab(program):
        """Waits for the hotkeys to be grabbed again, and for the last of the change's notifications."""
        line = ""
        while True:
            try:
                line = program.error_line(timeout=0.5 if "again" in line else 10)
            except AssertionError:
                if "again" in line:
                    return
                raise AssertionError("the hotkeys were not grabbed again") from None

    def test_missing_or_empty_keys_register_nothing(self):
        self.write_settings("fullscreen=")
        self.hotkeys()


if __name__ == "__main__":
    unittest.main()
