"""The skinned toolkit on a real X server: the confirmation box, image buttons and the mask."""
import os
import time
import unittest

from xdriver import (Program, Screenshot, click, geometry, key, move, press, release, send_client_message,
                     visible_windows, wait_for)

GALLERY = os.environ["VX_GALLERY"]


class MessageBoxTest(unittest.TestCase):
    def test_answers_keys_and_clicks(self):
        # (what the person does, where in the box, the box's result)
        cases = [("key Return", None, 1), ("key Escape", None, 2), ("click", (45 + 41, 112 - 45 + 17), 1),
                 ("click", (137 + 41, 112 - 45 + 17), 2), ("click", (258 - 25 + 4, 10 + 4), 2)]
        for action, where, expected in cases:
            with self.subTest(action=action, where=where), Program(GALLERY, "messagebox", "关闭提示", "是否退出？") as box:
                x, y, w, h = geometry(box.window())
                self.assertEqual((w, h), (258, 112))
                if action.startswith("key"):
                    key(action.split()[1])
                else:
                    click(x + where[0], y + where[1])
                self.assertEqual(box.line(), f"result {expected}")

    def test_is_dragged_by_its_background(self):
        with Program(GALLERY, "messagebox") as box:
            window = box.window()
            x, y, _, _ = geometry(window)
            move(x + 20, y + 80)
            press()
            for step in range(1, 11):
                move(x + 20 + 12 * step, y + 80 + 6 * step)
            release()
            wait_for(lambda: geometry(window)[:2] == (x + 120, y + 60), what="the box to move")
            key("Escape")
            self.assertEqual(box.line(), "result 2")


class ForeignClientMessageTest(unittest.TestCase):
    def test_messages_of_our_atom_family_with_malformed_names_are_ignored(self):
        with Program(GALLERY, "buttons") as gallery:
            left, top, _, _ = geometry(gallery.window())
            for name in ["_VX_WM_x", "_VX_WM_", "_VX_WM_99999999999999999999", "_VX_WM_-1", "_VX_WM_12abc"]:
                send_client_message(gallery.window(), name, [7])
            # Events are handled in order: the click's command comes after every message above was handled.
            click(left + 12 + 30, top + 41 + 12)
            self.assertEqual(gallery.line(), "command 1007")
            self.assertIsNone(gallery.process.poll())


class TouchButtonTest(unittest.TestCase):
    # The re-select button: first in the gallery's row, at (12, 41) in the window, 59 × 24.
    def face(self, left, top):
        return Screenshot().region(left + 12, top + 41, 59, 24)

    def test_normal_hover_pressed_hover(self):
        with Program(GALLERY, "buttons") as gallery:
            left, top, _, _ = geometry(gallery.window())
            move(left + 400, top + 5)
            time.sleep(0.3)
            normal = self.face(left, top)
            move(left + 12 + 30, top + 41 + 12)
            hover = wait_for(lambda: (f := self.face(left, top)) != normal and f, what="the hover face")
            self.assertGreater(sum(hover), sum(normal), "the hover face is brighter")
            press()
            pressed = wait_for(lambda: (f := self.face(left, top)) not in (normal, hover) and f, what="the pressed face")
            release()
            wait_for(lambda: self.face(left, top) == hover, what="the hover face again")
            self.assertEqual(gallery.line(), "command 1007")
            move(left + 400, top + 5)
            wait_for(lambda: self.face(left, top) == normal, what="the normal face again")
            self.assertNotEqual(pressed, normal)

    def test_double_click_is_two_clicks_and_a_resting_pointer_gets_a_tip_until_it_leaves(self):
        with Program(GALLERY, "buttons") as gallery:
            left, top, _, _ = geometry(gallery.window())
            click(left + 12 + 30, top + 41 + 12, repeat=2)
            self.assertEqual([gallery.line(), gallery.line()], ["command 1007", "command 1007"])
            move(left + 12 + 31, top + 41 + 13)
            wait_for(lambda: len(visible_windows(gallery.process.pid)) == 2, timeout=6, what="the tooltip")
            # Leaving the button takes its tip away at once (on its own it goes only after 20 seconds).
            move(left + 400, top + 5)
            wait_for(lambda: len(visible_windows(gallery.process.pid)) == 1, timeout=6, what="the tooltip to go")


class MaskTest(unittest.TestCase):
    def test_covers_exactly_its_rectangle_and_turns_its_spinner(self):
        with Program(GALLERY, "mask", "200", "150", "600", "400") as gallery:
            self.assertEqual(gallery.line(), "mask shown")
            mask = wait_for(lambda: len(visible_windows(gallery.process.pid)) == 2 and
                            [w for w in visible_windows(gallery.process.pid) if geometry(w) == (200, 150, 600, 400)],
                            what="the mask over its owner")
            self.assertEqual(len(mask), 2, "owner and mask share the rectangle")
            shot = wait_for(lambda: (s := Screenshot()).pixel(201, 151)[0] < 60 and s, what="the dark sheet")
            for x, y in [(200, 150), (799, 150), (200, 549), (799, 549), (500, 520)]:
                self.assertLess(max(shot.pixel(x, y)), 60, f"inside at {x},{y}")
            for x, y in [(199, 150), (800, 300), (500, 149), (500, 550)]:
                self.assertGreater(min(shot.pixel(x, y)), 200, f"outside at {x},{y}")
            spinner = (200 + (600 - 23) // 2, 150 + (400 - 23) // 2 - 40, 23, 23)
            first = shot.region(*spinner)
            wait_for(lambda: Screenshot().region(*spinner) != first, timeout=2, what="the spinner to turn")


if __name__ == "__main__":
    unittest.main()
