"""Drives the Wayland test rig (with-wayland.sh) as a person would: the virtual keyboard, pointer clicks through
sway's seat commands, focus and window geometry from sway's tree, screenshots with grim, and the state of the
rig's GlobalShortcuts backend."""
import json
import os
import subprocess
import time

from xdriver import run, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
STATE = os.environ.get("VX_RIG_STATE", "")


class Keyboard:
    """The rig's virtual keyboard (vkbd.py), kept open for the whole test."""

    def __init__(self):
        self.process = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "vkbd.py")], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)

    def _command(self, text):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        if answer != "ok":
            raise AssertionError(f"virtual keyboard: {answer or 'ended'}")

    def key(self, *combos):
        self._command("key " + " ".join(combos))

    def type(self, text):
        """Types ASCII text; a line feed is the Return key."""
        for number, line in enumerate(text.split("\n")):
            if number:
                self.key("return")
            if line:
                self._command("type " + line)

    def layout(self, name):
        self._command("layout " + name)

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait(timeout=10)
        self.process.stdout.close()


def swaymsg(*args):
    return run("swaymsg", "--", *args)


def tree():
    return json.loads(run("swaymsg", "-t", "get_tree", "-r"))


def nodes(node=None):
    node = node or tree()
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from nodes(child)


def focused():
    """The sway node that has the keyboard focus, or None."""
    return next((n for n in nodes() if n.get("focused")), None)


def node_of_pid(pid):
    return next((n for n in nodes() if n.get("pid") == pid and n.get("type") in ("con", "floating_con")), None)


def x11_node(window):
    return next((n for n in nodes() if n.get("window") == window), None)


def focus_foot():
    """Gives the keyboard focus to the rig's native Wayland window (foot) and waits until sway says so."""
    swaymsg("[app_id=vx-rig-foot]", "focus")
    wait_for(lambda: (focused() or {}).get("app_id") == "vx-rig-foot", timeout=30, what="foot's focus")


def click(x, y, button="button1"):
    """A pointer click at a place of the output, through sway's seat commands."""
    swaymsg("seat", "-", "cursor", "set", str(x), str(y))
    swaymsg("seat", "-", "cursor", "press", button)
    time.sleep(0.05)
    swaymsg("seat", "-", "cursor", "release", button)


def screenshot(path):
    run("grim", path)
    return path


def panel_height():
    """How many pixels the panel keeps at the top of the output (the output's rectangle minus the usable one)."""
    output = json.loads(run("swaymsg", "-t", "get_outputs", "-r"))[0]
    workspace = next(w for w in json.loads(run("swaymsg", "-t", "get_workspaces", "-r")) if w["visible"])
    return workspace["rect"]["y"] - output["rect"]["y"]


# The rig's shortcuts backend.
def backend_mode(mode):
    with open(os.path.join(STATE, "mode"), "w") as f:
        f.write(mode)


def backend_lines(name):
    try:
        with open(os.path.join(STATE, name)) as f:
            return f.read().splitlines()
    except OSError:
        return []


PANEL_BACKGROUND = (0x20, 0x30, 0x40)  # waybar.css


def grab_rgb():
    """The whole output as (width, height, RGB bytes)."""
    data = subprocess.run(["grim", "-t", "ppm", "-"], check=True, capture_output=True).stdout
    magic, size, _, pixels = data.split(b"\n", 3)
    if magic != b"P6":
        raise AssertionError("grim gave no PPM picture")
    width, height = (int(v) for v in size.split())
    return width, height, pixels


def tray_icons():
    """The icons drawn at the right end of waybar's strip, each as the (x, y) of its middle, left to right."""
    width, _, pixels = grab_rgb()
    height = panel_height()
    y = height // 2
    columns = [any(abs(pixels[(row * width + x) * 3 + c] - PANEL_BACKGROUND[c]) > 40 for c in range(3)
                   for row in range(2, height - 2)) for x in range(width - 200, width)]
    icons, start = [], None
    for i, busy in enumerate(columns + [False]):
        if busy and start is None:
            start = i
        elif not busy and start is not None:
            icons.append((width - 200 + (start + i) // 2, y))
            start = None
    return icons