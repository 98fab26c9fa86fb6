"""Holds the desktop's clipboard (CLIPBOARD) with a text, as a program the player copied from does, until
it is ended. Says "owned" on standard output once the X server names it the owner.
Usage: clipboard_owner.py TEXT   (a Python with GTK 3 through gi)
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    Gtk.init(None)
    clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
    clipboard.set_text(sys.argv[1], -1)

    def said():
        print("owned", flush=True)
        return GLib.SOURCE_REMOVE
    GLib.idle_add(said)
    Gtk.main()


if __name__ == "__main__":
    main()
