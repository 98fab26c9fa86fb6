"""Drives the GNOME rig (with-gnome.sh) as a person would: keys through Mutter's remote-desktop interface (the
seat's own keyboard, as GNOME's remote desktop feeds it), the shell's screenshots, and a native Wayland window
that can take the focus."""
import os
import subprocess
import sys
import time

from gi.repository import Gio, GLib

from xdriver import Program, run, wait_for

REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop"
SESSION = REMOTE_DESKTOP + ".Session"
HERE = os.path.dirname(os.path.abspath(__file__))


def shell_eval(code):
    """Runs JavaScript in the shell (the rig runs it in unsafe mode); for setting the stage, never for what a
    test checks."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    ok, result = bus.call_sync("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                               GLib.Variant("(s)", (code,)), GLib.VariantType("(bs)"), 0, 5000, None).unpack()
    if not ok:
        raise AssertionError(f"the shell refused {code!r}: {result}")
    return result


def leave_overview():
    """The shell starts in its overview, where keys go to its search field."""
    shell_eval("Main.overview.hide(); 1")
    wait_for(lambda: shell_eval("Main.overview.visible") == "false", what="the overview gone")


def active_x11_window():
    value = run("xprop", "-root", "_NET_ACTIVE_WINDOW").split("#")[-1].strip()
    return int(value, 16) if value.startswith("0x") else 0


class Keyboard:
    """Key presses as the seat's: a remote-desktop session of Mutter, kept open for the test."""

    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.session = self._call("/org/gnome/Mutter/RemoteDesktop", REMOTE_DESKTOP, "CreateSession", None,
                                  "(o)")[0]
        self._call(self.session, SESSION, "Start")
        # The first key only hands XWayland the keymap: a harmless one goes first.
        self.key(0xffe1)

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

    def close(self):
        self._call(self.session, SESSION, "Stop")


def native_window():
    """A GTK window on the Wayland display, which takes the focus as it appears; prints "ready" once mapped."""
    window = Program(sys.executable, os.path.join(HERE, "native_window.py"),
                     env=dict(os.environ, GDK_BACKEND="wayland"))
    assert window.line() == "ready"
    return window
