"""Hotkeys on a Wayland session go through the desktop portal: they reach the program while a native Wayland
window has the focus, each refusal of the portal leaves a running program that says why (and, short of the
player's no, the X key grab, which works while an X11 window has the focus), a new process is not asked again,
and two processes asking for the same keys both go on."""
import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from rig_windows import write_hotkey_settings
from wldriver import Keyboard, backend_lines, backend_mode, click, focus_foot, focused, x11_node
from xdriver import Program, wait_for

GALLERY = os.environ["VX_GALLERY"]
GRABBED = "bound as an X key grab, which sees keys only while an X11 window has the focus: "


class PortalHotkeyTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="vx-portal-hotkeys-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        self.env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, "data"),
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"))
        self.env.pop("DIDUDA_VX_BRANDING", None)
        write_hotkey_settings(GALLERY, self.env, fullscreen="Ctrl+Shift+A")
        backend_mode("accept")
        self.addCleanup(backend_mode, "accept")
        self.keyboard = Keyboard()
        self.addCleanup(self.keyboard.close)

    def hotkeys(self):
        program = Program(GALLERY, "hotkeys", env=self.env, capture_stderr=True)
        self.addCleanup(program.close)
        self.assertEqual([program.line() for _ in range(3)], ["registered 2 F10", "registered 3 Ctrl+Shift+A", "ready"])
        return program

    def debug_lines(self, program, count, timeout=10.0):
        return sorted(program.error_line(timeout) for _ in range(count))

    def test_bound_keys_arrive_while_a_native_window_has_the_focus_also_after_a_layout_change(self):
        program = self.hotkeys()
        self.assertEqual(self.debug_lines(program, 2),
                         ['hotkey 2 "F10" bound through the desktop portal as "F10"',
                          'hotkey 3 "CTRL+SHIFT+a" bound through the desktop portal as "CTRL+SHIFT+a"'])
        self.assertIn('BindShortcuts [["hotkey-2", "F10", "Hotkey 2 (F10)"], '
                      '["hotkey-3", "CTRL+SHIFT+a", "Hotkey 3 (CTRL+SHIFT+a)"]]', backend_lines("calls.log"))
        focus_foot()
        self.keyboard.key("F10")
        self.assertEqual(program.line(), "hotkey 2 0 0x79")
        self.keyboard.key("ctrl+shift+a")
        self.assertEqual(program.line(), "hotkey 3 6 0x41")
        # On a French keyboard the A is where the US keyboard has its Q; the hotkey follows the letter.
        self.keyboard.layout("fr")
        self.addCleanup(self.keyboard.layout, "us")
        self.keyboard.key("ctrl+shift+q")
        self.assertEqual(program.line(), "hotkey 3 6 0x41")
        self.keyboard.key("F10")
        self.assertEqual(program.line(), "hotkey 2 0 0x79")

    def test_a_trigger_the_desktop_changed_is_the_one_that_works(self):
        # The player gave the boss key F9 in the desktop's settings earlier.
        remembered = os.path.join(os.environ["VX_RIG_STATE"], "remembered.json")
        with open(remembered, "w") as f:
            json.dump({"": {"hotkey-2": "F9"}}, f)
        self.addCleanup(os.remove, remembered)
        program = self.hotkeys()
        self.assertEqual(self.debug_lines(program, 2)[0], 'hotkey 2 "F10" bound through the desktop portal as "F9"')
        focus_foot()
        self.keyboard.key("F10", "F9")
        self.assertEqual(program.line(), "hotkey 2 0 0x79")
        self.assertEqual(program.rest(), [])

    def focus_an_x11_window(self):
        """Gives the keyboard focus to an X11 window (the gallery's buttons) through a click of the seat."""
        other = Program(GALLERY, "buttons", env=self.env)
        self.addCleanup(other.close)
        window = other.window()
        node = wait_for(lambda: x11_node(window), what="the X11 window in sway's tree")
        rect = node["rect"]
        click(rect["x"] + rect["width"] // 2, rect["y"] + 5)
        wait_for(lambda: (focused() or {}).get("window") == window, what="the X11 window's focus")

    def test_a_refusing_portal_leaves_a_running_program_that_says_why(self):
        # The frontend turns a failing backend into the answer "ended" (2). A refusal other than the player's
        # leaves the X grab, which sees the keys while an X11 window has the focus.
        cases = [("decline", "the player declined the shortcuts", []),
                 ("error", "the desktop portal ended the request",
                  [f"hotkey 2 {GRABBED}the desktop portal did not bind it",
                   f"hotkey 3 {GRABBED}the desktop portal did not bind it"])]
        for mode, reason, grabbed in cases:
            with self.subTest(mode=mode):
                shutil.rmtree(os.path.join(self.home, "config", "diduda-vx"), ignore_errors=True)
                backend_mode(mode)
                program = self.hotkeys()
                self.assertEqual(self.debug_lines(program, 2 + len(grabbed)),
                                 sorted([f'hotkey 2 "F10" not bound by the desktop portal: {reason}',
                                         f'hotkey 3 "CTRL+SHIFT+a" not bound by the desktop portal: {reason}'] +
                                        grabbed))
                focus_foot()
                self.keyboard.key("F10")
                time.sleep(0.5)
                self.assertIsNone(program.process.poll())
                if grabbed:
                    self.focus_an_x11_window()
                    self.keyboard.key("F10")
                    self.assertEqual(program.line(), "hotkey 2 0 0x79")
                self.assertEqual(program.rest(), [])

    def test_a_late_answer_binds_the_keys_and_no_answer_leaves_the_program_going(self):
        backend_mode("never")
        silent = self.hotkeys()
        focus_foot()
        self.keyboard.key("F10")
        time.sleep(1)
        self.assertIsNone(silent.process.poll())
        self.assertEqual(silent.rest(), [])
        backend_mode("late")
        program = self.hotkeys()
        self.assertEqual(self.debug_lines(program, 2, timeout=15)[0],
                         'hotkey 2 "F10" bound through the desktop portal as "F10"')
        self.keyboard.key("F10")
        self.assertEqual(program.line(), "hotkey 2 0 0x79")

    def test_without_the_portal_the_keys_are_x_grabs_that_a_native_window_does_not_feed(self):
        config = os.path.join(self.home, "bus.conf")
        with open(config, "w") as f:
            f.write('<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><policy context="default">'
                    '<allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/>'
                    '</policy></busconfig>')
        bus = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, text=True)
        self.addCleanup(bus.wait, 10)
        self.addCleanup(bus.terminate)
        self.addCleanup(bus.stdout.close)
        cases = [(bus.stdout.readline().strip(), "the desktop portal offers no GlobalShortcuts ("),
                 ("unix:path=" + os.path.join(self.home, "no-bus"), "no session bus: ")]
        for address, reason in cases:
            with self.subTest(reason=reason):
                self.env["DBUS_SESSION_BUS_ADDRESS"] = address
                program = self.hotkeys()
                for id_ in (2, 3):
                    line = program.error_line()
                    self.assertTrue(line.startswith(f"hotkey {id_} bound as an X key grab, which sees keys only "
                                                    f"while an X11 window has the focus: {reason}"), line)
                focus_foot()
                self.keyboard.key("F10")
                time.sleep(0.5)
                self.assertEqual(program.rest(), [])

    def test_a_new_process_is_not_asked_again_and_two_processes_both_go_on(self):
        first = self.hotkeys()
        self.debug_lines(first, 2)
        asks = len(backend_lines("asks.log"))
        second = self.hotkeys()
        # The keys are the first process's: the desktop gives the second no trigger, and it goes on with the X
        # grab, which the desktop's own binding keeps from every key press while the first one runs.
        self.assertEqual(self.debug_lines(second, 4),
                         sorted(['hotkey 2 "F10" not bound by the desktop portal: the desktop gave it no trigger',
                                 'hotkey 3 "CTRL+SHIFT+a" not bound by the desktop portal: the desktop gave it no trigger',
                                 f"hotkey 2 {GRABBED}the desktop portal did not bind it",
                                 f"hotkey 3 {GRABBED}the desktop portal did not bind it"]))
        focus_foot()
        self.keyboard.key("F10")
        self.assertEqual(first.line(), "hotkey 2 0 0x79")
        self.assertIsNone(second.process.poll())
        self.assertEqual(second.rest(), [])
        # The first one ends (a re-selected server starts a new launcher): the next process gets the keys and
        # the desktop does not ask the player again.
        first.close()
        wait_for(lambda: any(line.startswith("Close ") for line in backend_lines("calls.log")),
                 what="the first session's end")
        third = self.hotkeys()
        self.assertEqual(self.debug_lines(third, 2)[0], 'hotkey 2 "F10" bound through the desktop portal as "F10"')
        self.keyboard.key("F10")
        self.assertEqual(third.line(), "hotkey 2 0 0x79")
        self.assertEqual(len(backend_lines("asks.log")), asks)


if __name__ == "__main__":
    unittest.main()
