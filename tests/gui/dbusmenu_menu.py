"""Shows a StatusNotifier item's D-Bus menu as panels do it, through libdbusmenu-gtk3: prints "items A|B|C"
(the labels as shown) whenever the menu's items change, and "shown" once the menu is open. Usage:
dbusmenu_menu.py BUS_NAME MENU_PATH"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("DbusmenuGtk3", "0.4")
from gi.repository import DbusmenuGtk3, Gdk, GLib, Gtk  # noqa: E402


def labels(menu):
    shown = []
    for child in menu.get_children():
        label = next((w for w in child.get_children() if isinstance(w, Gtk.Label)), None) if isinstance(
            child, Gtk.Container) else None
        shown.append(label.get_text() if label else child.get_label())
    return "|".join(shown)


def main():
    name, path = sys.argv[1:3]
    window = Gtk.Window(title="dbusmenu host")
    window.set_default_size(200, 60)
    window.move(700, 300)
    window.show_all()
    menu = DbusmenuGtk3.Menu.new(name, path)
    state = {"last": None, "shown": False}

    def poll():
        current = labels(menu)
        if current and current != state["last"]:
            state["last"] = current
            print(f"items {current}", flush=True)
        if current and not state["shown"] and window.get_window():
            state["shown"] = True
            menu.show_all()
            menu.popup_at_widget(window, Gdk.Gravity.SOUTH_WEST, Gdk.Gravity.NORTH_WEST, None)
            GLib.timeout_add(300, lambda: print("shown", flush=True) and False)
        return True

    GLib.timeout_add(50, poll)
    Gtk.main()


if __name__ == "__main__":
    main()
