"""Looks at the Plasma rig (with-plasma.sh) as a person would: KWin's own screenshots of the whole screen (its
ScreenShot2 interface, which the rig's KWin offers without asking)."""
import os

from gi.repository import Gio, GLib

ARGB32_PREMULTIPLIED = 6  # QImage's format number, as KWin names the pixels it writes


def screenshot():
    """The screen as (width, height, RGB bytes)."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    read_end, write_end = os.pipe()
    fds = Gio.UnixFDList()
    fds.append(write_end)  # a copy: the list's goes with the list, and the pipe ends when KWin closes its own
    os.close(write_end)
    reply, _ = bus.call_with_unix_fd_list_sync(
        "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureWorkspace",
        GLib.Variant("(a{sv}h)", ({"native-resolution": GLib.Variant("b", True)}, 0)),
        GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 10000, fds, None)
    del fds
    with os.fdopen(read_end, "rb") as pipe:
        data = pipe.read()
    info = reply.unpack()[0]
    width, height, stride = info["width"], info["height"], info["stride"]
    if info.get("format") != ARGB32_PREMULTIPLIED or len(data) < stride * height:
        raise AssertionError(f"KWin's screenshot is not what was asked for: {info}, {len(data)} bytes")
    rgb = bytearray(width * height * 3)
    for y in range(height):
        row = data[y * stride:y * stride + width * 4]
        # Bytes in memory are blue, green, red, alpha.
        rgb[y * width * 3:(y + 1) * width * 3:3] = row[2::4]
        rgb[y * width * 3 + 1:(y + 1) * width * 3:3] = row[1::4]
        rgb[y * width * 3 + 2:(y + 1) * width * 3:3] = row[0::4]
    return width, height, bytes(rgb)


def strip(top, bottom):
    """The rows from top to bottom of the screen, as RGB bytes."""
    width, _, rgb = screenshot()
    return rgb[top * width * 3:bottom * width * 3]


def registered_items():
    """The StatusNotifier items kded5's watcher holds."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                          "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", ("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")),
                          GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]
