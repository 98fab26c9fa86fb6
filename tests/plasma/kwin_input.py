"""Keys and the pointer as the Plasma rig's seat: KWin's org_kde_kwin_fake_input, which KWin treats like a real
device, so that every client, native or of XWayland, gets them as from a keyboard and a mouse. KWin offers the
interface only to programs it trusts; the rig's KWin runs with its permission checks off.

    kwin_input.py key COMBO...      presses and releases each combination (F10, ctrl+shift+a), then ends

Speaks the wire protocol itself, with the Wayland rig's connection (tests/wayland/vkbd.py)."""
import os
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wayland"))
from vkbd import KEYS, Connection, string  # noqa: E402

BUTTON_LEFT = 0x110  # evdev's BTN_LEFT
# Requests of org_kde_kwin_fake_input (version 4).
AUTHENTICATE, BUTTON, POINTER_MOTION_ABSOLUTE, KEYBOARD_KEY = 0, 2, 9, 10


def fixed(value):
    return struct.pack("<i", int(round(value * 256)))


class FakeInput:
    def __init__(self):
        self.wl = Connection()
        registry = self.wl.new_id()
        self.wl.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
        callback = self.wl.new_id()
        self.wl.send(1, 0, struct.pack("<I", callback))
        found = None
        for obj, opcode, body in self.wl.events():
            if obj == registry and opcode == 0:
                name, length = struct.unpack_from("<II", body)
                interface = body[8:8 + length - 1].decode()
                version = struct.unpack_from("<I", body, 8 + length + (-length % 4))[0]
                if interface == "org_kde_kwin_fake_input":
                    found = (name, version)
            elif obj == callback:
                break
        if found is None:
            raise RuntimeError("KWin offers no org_kde_kwin_fake_input to this program")
        if found[1] < 4:
            raise RuntimeError(f"KWin's fake input is version {found[1]}, without keys")
        self.device = self.wl.new_id()
        self.wl.send(registry, 0, struct.pack("<I", found[0]) + string("org_kde_kwin_fake_input") +
                     struct.pack("<II", 4, self.device))
        self.wl.send(self.device, AUTHENTICATE, string("diduda-vx tests") + string("the Plasma rig's seat"))
        self.wl.roundtrip()

    def _key(self, code, pressed):
        self.wl.send(self.device, KEYBOARD_KEY, struct.pack("<II", code, 1 if pressed else 0))

    def key(self, *combos):
        """Presses each combination such as ctrl+shift+a: the modifiers down, the key pressed and released, the
        modifiers up (KWin keeps the modifier state itself, as for a real keyboard)."""
        for combo in combos:
            names = [part.lower() for part in combo.split("+")]
            if any(name not in KEYS for name in names):
                raise ValueError(f"unknown key in {combo}")
            for name in names:
                self._key(KEYS[name], True)
            self.wl.roundtrip()
            time.sleep(0.03)
            for name in reversed(names):
                self._key(KEYS[name], False)
            self.wl.roundtrip()
            time.sleep(0.2)

    def type(self, text):
        """Types lower-case letters and digits, one key each."""
        self.key(*text)

    def press(self, *names):
        """The seat's keys by xdotool's names (Return, Tab, F10), for the player's road."""
        self.key(*names)

    def pointer_to(self, x, y):
        self.wl.send(self.device, POINTER_MOTION_ABSOLUTE, fixed(x) + fixed(y))
        self.wl.roundtrip()
        time.sleep(0.1)

    def click(self, x, y, count=1):
        self.pointer_to(x, y)
        for _ in range(count):
            for state in (1, 0):
                self.wl.send(self.device, BUTTON, struct.pack("<II", BUTTON_LEFT, state))
                self.wl.roundtrip()
            time.sleep(0.08)

    def close(self):
        self.wl.sock.close()


if __name__ == "__main__":
    if sys.argv[1:2] != ["key"]:
        sys.exit(__doc__)
    FakeInput().key(*sys.argv[2:])
