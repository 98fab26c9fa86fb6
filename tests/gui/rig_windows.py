"""What the desktop rigs (tests/gnome, tests/plasma) share: the settings file with the two hotkeys, the X11
window in front, a native Wayland window to take the focus, whether a window is shown, and where an icon came
into a panel."""
import os
import subprocess
import sys
import time

from xdriver import Program, run

HERE = os.path.dirname(os.path.abspath(__file__))


def write_hotkey_settings(gallery, env, fullscreen="F11"):
    """The settings file the gallery reads in this environment, with F10 as the boss key and `fullscreen` for
    full screen."""
    path = subprocess.run([gallery, "settings-path"], env=env, check=True, capture_output=True,
                          text=True).stdout.strip()
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="") as f:
        f.write(f"[Setting]\r\nscreentoggle=F10\r\nfullscreen={fullscreen}\r\n")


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


def settled(take, timeout=10.0):
    """A picture once two of them half a second apart are the same (panels animate what changes)."""
    deadline = time.monotonic() + timeout
    last = take()
    while True:
        time.sleep(0.5)
        now = take()
        if now == last:
            return now
        if time.monotonic() > deadline:
            raise AssertionError("the panel did not settle")
        last = now


def first_run(columns, gap=4):
    """The first run of columns without a gap wider than `gap`: the leftmost of the things that changed."""
    run_ = columns[:1]
    for x in columns[1:]:
        if x - run_[-1] > gap:
            break
        run_.append(x)
    return run_
