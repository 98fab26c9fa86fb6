"""Drives the GNOME rig (with-gnome.sh) as a person would: keys and the pointer through Mutter's remote-desktop
interface (the seat's own, as GNOME's remote desktop feeds them) and the shell's screenshots."""
import os
import subprocess
import tempfile
import time

from gi.repository import Gio, GLib

from xdriver import wait_for

REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop"
SESSION = REMOTE_DESKTOP + ".Session"
BUTTON_LEFT = 0x110  # evdev's BTN_LEFT
SHIFT = 0xffe1
KEYSYMS = {"Tab": 0xff09, "Return": 0xff0d, "Escape": 0xff1b, "F10": 0xffc7, "F11": 0xffc8}


def shell_eval(code):
    """Runs JavaScript in the shell (the rig runs it in unsafe mode); for setting the stage, never for what a
    test checks."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    ok, result = bus.call_sync("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                               GLib.Variant("(s)", (code,)), GLib.VariantType("(bs)"), 0, 5000, None).unpack()
    if not ok:
        raise AssertionError(f"the shell refused {code!r}: {result}")
    return result


def pointer():
    """Where the shell has the pointer."""
    return tuple(int(v) for v in shell_eval("global.get_pointer().slice(0, 2).join(' ')").strip('"').split())


def tray_icons():
    """Where the AppIndicator extension's icons are in the top bar, as the shell lays them out: [(x, y, width,
    height)] of those on screen. Asked right before a click: the remote-desktop session's indicator comes and
    goes beside them and moves them."""
    answer = shell_eval("Object.entries(Main.panel.statusArea).filter(([k, v]) => k.startsWith('appindicator-') "
                        "&& v.mapped).map(([k, v]) => [...v.get_transformed_position(), ...v.get_transformed_size()]"
                        ".map(Math.round).join(' ')).join(';')")
    # An icon not laid out yet has no place (NaN).
    return [tuple(int(v) for v in box.split()) for box in answer.strip('"').split(";") if box and "NaN" not in box]


def leave_overview():
    """The shell starts in its overview, where keys go to its search field."""
    shell_eval("Main.overview.hide(); 1")
    wait_for(lambda: shell_eval("Main.overview.visible") == "false", what="the overview gone")


def save_screenshot(path):
    """The shell's own screenshot of the whole screen, as a PNG file."""
    subprocess.run(["gdbus", "call", "--session", "--dest", "org.gnome.Shell.Screenshot", "--object-path",
                    "/org/gnome/Shell/Screenshot", "--method", "org.gnome.Shell.Screenshot.Screenshot", "false",
                    "false", path], check=True, capture_output=True)


def top_bar(width=1280, height=32):
    """The top bar's pixels (RGB), from the shell's own screenshot."""
    with tempfile.TemporaryDirectory() as folder:
        shot = os.path.join(folder, "shot.png")
        save_screenshot(shot)
        return subprocess.run(["convert", shot, "-crop", f"{width}x{height}+0+0", "rgb:-"], check=True,
                              capture_output=True).stdout


def screenshot():
    """The whole screen as (width, height, RGB bytes), from the shell's own screenshot."""
    with tempfile.TemporaryDirectory() as folder:
        shot = os.path.join(folder, "shot.png")
        save_screenshot(shot)
        data = subprocess.run(["convert", shot, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    magic, size, _, pixels = data.split(b"\n", 3)
    if magic != b"P6":
        raise AssertionError("the shell's screenshot did not convert")
    width, height = (int(v) for v in size.split())
    return width, height, pixels


class Seat:
    """Keys and the pointer as the seat's: a remote-desktop session of Mutter, kept open for the test. Made before
    the windows a test looks at: the session puts an indicator of its own into the top bar."""

    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.session = self._call("/org/gnome/Mutter/RemoteDesktop", REMOTE_DESKTOP, "CreateSession", None,
                                  "(o)")[0]
        self._call(self.session, SESSION, "Start")
        # The first key only hands XWayland the keymap: a harmless one goes first.
        self.key(SHIFT)

    def _call(self, path, interface, method, args=None, reply=None):
        result = self.bus.call_sync(REMOTE_DESKTOP, path, interface, method, args,
                                    GLib.VariantType(reply) if reply else None, 0, 5000, None)
        return result.unpack() if result is not None else None

    def key(self, *keysyms):
        """Presses the key symbols together, then lets them go in the other order."""
        for keysym in keysyms:
            self._call(self.session, SESSION, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, True)))
        for keysym in reversed(keysyms):
            self._call(self.session, SESSION, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, False)))
        time.sleep(0.2)

    def pointer_to(self, x, y, width=1280):
        """Moves the pointer to (x, y) by relative motion from the top-right corner (absolute motion would need a
        screen-cast stream; the top-left corner is the shell's hot corner), then mends the distance that is
        left, as the shell reports where the pointer is."""
        # The seat's pointer may take a moment to appear: the corner is sought twice.
        for _ in range(2):
            for _ in range(40):
                self._move(60, -40)
            time.sleep(0.3)
        # Then in steps of a pixel or two, slowly: a fast move would be accelerated by an amount that depends
        # on the timing, which a busy machine changes.
        at = (width - 1, 0)
        for _ in range(5):
            self._steps(x - at[0], y - at[1])
            at = pointer()
            if at == (x, y):
                return
        raise AssertionError(f"the pointer is at {at}, not at {(x, y)}")

    def _move(self, dx, dy):
        self._call(self.session, SESSION, "NotifyPointerMotionRelative", GLib.Variant("(dd)", (float(dx), float(dy))))

    def _steps(self, dx, dy):
        steps = max(abs(dx), abs(dy)) // 2 or 1
        for step in range(1, steps + 1):
            self._move(dx * step // steps - dx * (step - 1) // steps, dy * step // steps - dy * (step - 1) // steps)
            time.sleep(0.005)
        time.sleep(0.3)

    def click(self, x, y):
        self.pointer_to(x, y)
        for state in (True, False):
            self._call(self.session, SESSION, "NotifyPointerButton", GLib.Variant("(ib)", (BUTTON_LEFT, state)))

    def type(self, text):
        """Types ASCII text into the X11 window in front (Shift first, for XWayland's keymap)."""
        self.key(SHIFT)
        for char in text:
            self.key(ord(char))

    def press(self, *names):
        """Presses each of xdotool's key names (Return, Tab, Escape, F10, F11) in turn, Shift first."""
        self.key(SHIFT)
        for name in names:
            self.key(KEYSYMS[name])

    def double_click(self):
        for _ in range(2):
            for state in (True, False):
                self._call(self.session, SESSION, "NotifyPointerButton", GLib.Variant("(ib)", (BUTTON_LEFT, state)))
            time.sleep(0.08)

    def close(self):
        self._call(self.session, SESSION, "Stop")

