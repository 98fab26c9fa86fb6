#!/usr/bin/env python3
"""A keyboard for the Wayland test rig: a zwp_virtual_keyboard_v1 with a standard XKB keymap, so that every client,
XWayland included, sees an ordinary keyboard (and its key codes) whichever window has the focus. It also adds a
virtual pointer to the seat, so that the pointer clicks of sway's seat commands reach clients.

    vkbd.py                       reads commands from standard input and answers each with "ok" once the
                                  compositor has handled it:
                                    key COMBO...   presses and releases each combination, e.g. F10 ctrl+shift+a
                                    type TEXT      types ASCII text
                                    layout NAME    uploads the standard keymap of another layout (us, fr, de)
    vkbd.py key COMBO...          the same once, then ends

Speaks the wire protocol itself (wl_display, wl_registry, wl_seat, the virtual keyboard manager), so it needs
nothing but Python and libxkbcommon for the keymap text.
"""
import ctypes
import os
import socket
import struct
import sys
import tempfile
import time

# Linux input event codes of a standard PC keyboard (linux/input-event-codes.h).
KEYS = {
    "escape": 1, "minus": 12, "equal": 13, "backspace": 14, "tab": 15, "return": 28, "enter": 28,
    "ctrl": 29, "control": 29, "shift": 42, "alt": 56, "space": 57, "caps_lock": 58, "num_lock": 69,
    "super": 125, "logo": 125, "comma": 51, "period": 52, "slash": 53, "semicolon": 39, "apostrophe": 40,
    "up": 103, "left": 105, "right": 106, "down": 108, "home": 102, "end": 107, "delete": 111,
}
KEYS.update({f"f{n}": code for n, code in zip(range(1, 11), range(59, 69))})
KEYS.update({"f11": 87, "f12": 88})
KEYS.update({str(d): 2 + (d - 1) % 10 for d in range(10)})
KEYS.update(dict(zip("qwertyuiop", range(16, 26))))
KEYS.update(dict(zip("asdfghjkl", range(30, 39))))
KEYS.update(dict(zip("zxcvbnm", range(44, 51))))
TEXT_KEYS = {" ": "space", "-": "minus", "=": "equal", ",": "comma", ".": "period", "/": "slash",
             ";": "semicolon", "'": "apostrophe", "\n": "return", "\t": "tab"}
SHIFTED = {"_": "minus", "+": "equal", "<": "comma", ">": "period", "?": "slash", ":": "semicolon",
           '"': "apostrophe", "!": "1", "@": "2", "#": "3", "$": "4", "%": "5", "^": "6", "&": "7", "*": "8",
           "(": "9", ")": "0"}
# Modifier bits of the standard keymaps.
MODIFIER_BITS = {"shift": 1, "caps_lock": 2, "ctrl": 4, "control": 4, "alt": 8, "num_lock": 16, "super": 64,
                 "logo": 64}


def keymap_text(layout):
    xkb = ctypes.CDLL("libxkbcommon.so.0")

    class RuleNames(ctypes.Structure):
        _fields_ = [(name, ctypes.c_char_p) for name in ("rules", "model", "layout", "variant", "options")]

    xkb.xkb_context_new.restype = ctypes.c_void_p
    xkb.xkb_keymap_new_from_names.restype = ctypes.c_void_p
    xkb.xkb_keymap_new_from_names.argtypes = [ctypes.c_void_p, ctypes.POINTER(RuleNames), ctypes.c_int]
    xkb.xkb_keymap_get_as_string.restype = ctypes.c_void_p
    xkb.xkb_keymap_get_as_string.argtypes = [ctypes.c_void_p, ctypes.c_int]
    context = xkb.xkb_context_new(0)
    names = RuleNames(b"evdev", b"pc105", layout.encode(), b"", b"")
    keymap = xkb.xkb_keymap_new_from_names(context, ctypes.byref(names), 0)
    if not keymap:
        raise ValueError(f"no keymap for layout {layout}")
    text = ctypes.string_at(xkb.xkb_keymap_get_as_string(keymap, 1))
    return text + b"\0"


class Connection:
    def __init__(self):
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ.get("WAYLAND_DISPLAY", "wayland-0"))
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2
        self.buffer = b""

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, payload=b"", fds=()):
        message = struct.pack("<II", obj, (8 + len(payload)) << 16 | opcode) + payload
        ancillary = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, struct.pack(f"{len(fds)}i", *fds))] if fds else []
        self.sock.sendmsg([message], ancillary)

    def events(self):
        while True:
            while len(self.buffer) >= 8:
                obj, word = struct.unpack_from("<II", self.buffer)
                size = word >> 16
                if len(self.buffer) < size:
                    break
                body, self.buffer = self.buffer[8:size], self.buffer[size:]
                yield obj, word & 0xFFFF, body
            data, _, _, _ = self.sock.recvmsg(65536, socket.CMSG_SPACE(16 * 4))
            if not data:
                raise ConnectionError("the compositor closed the connection")
            self.buffer += data

    def roundtrip(self):
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        for obj, opcode, body in self.events():
            if obj == 1 and opcode == 0:  # wl_display.error
                raise RuntimeError(f"protocol error {body!r}")
            if obj == callback:
                return


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


class VirtualKeyboard:
    def __init__(self, layout="us"):
        self.wl = Connection()
        registry = self.wl.new_id()
        self.wl.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
        callback = self.wl.new_id()
        self.wl.send(1, 0, struct.pack("<I", callback))
        globals_ = {}
        for obj, opcode, body in self.wl.events():
            if obj == registry and opcode == 0:
                name, length = struct.unpack_from("<II", body)
                interface = body[8:8 + length - 1].decode()
                version = struct.unpack_from("<I", body, 8 + length + (-length % 4))[0]
                globals_.setdefault(interface, (name, version))
            elif obj == callback:
                break
        if "zwp_virtual_keyboard_manager_v1" not in globals_:
            raise RuntimeError("the compositor offers no virtual keyboards")
        seat = self.bind(registry, globals_, "wl_seat", 1)
        manager = self.bind(registry, globals_, "zwp_virtual_keyboard_manager_v1", 1)
        self.keyboard = self.wl.new_id()
        self.wl.send(manager, 0, struct.pack("<II", seat, self.keyboard))
        # A seat without pointer devices offers clients no pointer, and sway's seat commands would click
        # nowhere: a virtual pointer (never moved itself) gives the seat one.
        if "zwlr_virtual_pointer_manager_v1" in globals_:
            pointers = self.bind(registry, globals_, "zwlr_virtual_pointer_manager_v1", 1)
            self.wl.send(pointers, 0, struct.pack("<II", seat, self.wl.new_id()))
        self.layout(layout)

    def bind(self, registry, globals_, interface, version):
        name, _ = globals_[interface]
        obj = self.wl.new_id()
        self.wl.send(registry, 0, struct.pack("<I", name) + string(interface) + struct.pack("<II", version, obj))
        return obj

    def layout(self, name):
        text = keymap_text(name)
        with tempfile.TemporaryFile() as f:
            f.write(text)
            f.flush()
            self.wl.send(self.keyboard, 0, struct.pack("<II", 1, len(text)), fds=[f.fileno()])  # XKB_V1
            self.wl.roundtrip()
        self.mods = 0
        self.wl.send(self.keyboard, 2, struct.pack("<IIII", 0, 0, 0, 0))
        self.wl.roundtrip()

    def _key(self, code, pressed):
        self.wl.send(self.keyboard, 1, struct.pack("<III", int(time.monotonic() * 1000) & 0xFFFFFFFF, code,
                                                   1 if pressed else 0))

    def _modifiers(self, mods):
        self.wl.send(self.keyboard, 2, struct.pack("<IIII", mods, 0, 0, 0))

    def combo(self, combo):
        """Presses a combination such as ctrl+shift+a: the modifiers down, the key pressed and released, the
        modifiers up, with the modifier state sent as a real keyboard would."""
        names = [part.lower() for part in combo.split("+")]
        if any(name not in KEYS for name in names):
            raise ValueError(f"unknown key in {combo}")
        mods = 0
        for name in names[:-1]:
            self._key(KEYS[name], True)
            mods |= MODIFIER_BITS.get(name, 0)
            self._modifiers(mods)
        self._key(KEYS[names[-1]], True)
        self.wl.roundtrip()
        time.sleep(0.02)
        self._key(KEYS[names[-1]], False)
        for name in reversed(names[:-1]):
            self._key(KEYS[name], False)
            mods &= ~MODIFIER_BITS.get(name, 0)
            self._modifiers(mods)
        self.wl.roundtrip()
        time.sleep(0.02)

    def type(self, text):
        for char in text:
            if char.isupper():
                self.combo("shift+" + char.lower())
            elif char in SHIFTED:
                self.combo("shift+" + SHIFTED[char])
            else:
                self.combo(TEXT_KEYS.get(char, char))


def main(argv):
    keyboard = VirtualKeyboard()
    if argv[:1] == ["key"]:
        for combo in argv[1:]:
            keyboard.combo(combo)
        return 0
    for line in sys.stdin:
        command, _, rest = line.rstrip("\n").partition(" ")
        try:
            if command == "key":
                for combo in rest.split():
                    keyboard.combo(combo)
            elif command == "type":
                keyboard.type(rest)
            elif command == "layout":
                keyboard.layout(rest.strip())
            else:
                raise ValueError(f"unknown command {command}")
            print("ok", flush=True)
        except (ValueError, RuntimeError) as error:
            print(f"error {error}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
