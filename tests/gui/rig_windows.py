"""What the desktop rigs (tests/gnome, tests/plasma) share to look at windows: the X11 window in front, a native
Wayland window to take the focus, whether a window is shown, and where two pictures of a panel differ."""
import os
import sys

from xdriver import Program, run

HERE = os.path.dirname(os.path.abspath(__file__))


def active_x11_window():
    """The X11 window with the focus, or 0 while a native Wayland window (or none) has it."""
    value = run("xprop", "-root", "_NET_ACTIVE_WINDOW").split("#")[-1].strip()
    return int(value, 16) if value.startswith("0x") else 0


def viewable(window):
    return "IsViewable" in run("xwininfo", "-id", str(window))


def native_window():
    """A GTK window on the Wayland display, which takes the focus as it appears."""
    window = Program(sys.executable, os.path.join(HERE, "native_window.py"),
                     env=dict(os.environ, GDK_BACKEND="wayland"))
    assert window.line() == "ready"
    return window


def changed_columns(before, after, columns, width, height):
    """The columns of `columns` where two RGB pictures of a strip `width` wide and `height` high differ, the
    strip's edge rows left out."""
    def pixel(picture, x, y):
        return picture[(y * width + x) * 3:(y * width + x) * 3 + 3]
    return [x for x in columns if any(pixel(before, x, y) != pixel(after, x, y) for y in range(4, height - 4))]
