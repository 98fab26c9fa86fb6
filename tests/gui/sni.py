"""A StatusNotifier host's side for tests: a private session bus, the watcher (sni_watcher.py) in a process of
its own, and what a panel does with a registered item: read its properties, activate it, read its D-Bus menu
and click the menu's items."""
import os
import signal
import subprocess
import sys

from gi.repository import Gio, GLib

from xdriver import Program, wait_for

ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
WATCHER = "org.kde.StatusNotifierWatcher"
HERE = os.path.dirname(os.path.abspath(__file__))


class Bus:
    """A private session bus; `env` is what a process on it needs."""

    def __init__(self):
        # Its complaint that root may not raise its file limit says nothing about the tests.
        self.daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.daemon.stdout.readline().strip()
        self.connection = Gio.DBusConnection.new_for_address_sync(
            self.address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        self.connection.set_exit_on_close(False)

    def env(self, base):
        return dict(base, DBUS_SESSION_BUS_ADDRESS=self.address)

    def stop(self):
        if self.daemon.poll() is None:
            self.daemon.send_signal(signal.SIGKILL)
        self.daemon.wait(10)
        self.daemon.stdout.close()

    def call(self, name, path, interface, method, args=None, reply=None):
        result = self.connection.call_sync(name, path, interface, method, args,
                                           GLib.VariantType(reply) if reply else None,
                                           Gio.DBusCallFlags.NONE, 5000, None)
        return result.unpack() if result is not None else None

    def property(self, name, path, interface, prop):
        return self.call(name, path, "org.freedesktop.DBus.Properties", "Get",
                         GLib.Variant("(ss)", (interface, prop)), "(v)")[0]

    def has_owner(self, name):
        return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                         GLib.Variant("(s)", (name,)), "(b)")[0]

    def start_watcher(self, env, *options):
        watcher = Program(sys.executable, os.path.join(HERE, "sni_watcher.py"), *options, env=self.env(env))
        assert watcher.line() == "ready"
        return watcher

    def items(self):
        return self.property(WATCHER, "/StatusNotifierWatcher", WATCHER, "RegisteredStatusNotifierItems")

    def one_item(self, what="one registered item"):
        return Item(self, wait_for(lambda: self.items()[0] if len(self.items()) == 1 else None, what=what))


class Item:
    def __init__(self, bus, service):
        self.bus = bus
        self.name, _, path = service.partition("/")
        self.path = "/" + path if path else "/StatusNotifierItem"

    def properties(self):
        return self.bus.call(self.name, self.path, "org.freedesktop.DBus.Properties", "GetAll",
                             GLib.Variant("(s)", (ITEM,)), "(a{sv})")[0]

    def activate(self):
        self.bus.call(self.name, self.path, ITEM, "Activate", GLib.Variant("(ii)", (10, 10)))

    def provide_activation_token(self, token):
        """What a host on Wayland does before Activate: hands over a token for the window the click brings."""
        self.bus.call(self.name, self.path, ITEM, "ProvideXdgActivationToken", GLib.Variant("(s)", (token,)))

    def menu_path(self):
        return self.bus.property(self.name, self.path, ITEM, "Menu")

    def about_to_show(self):
        return self.bus.call(self.name, self.menu_path(), MENU, "AboutToShow", GLib.Variant("(i)", (0,)), "(b)")[0]

    def menu(self):
        """The menu's (revision, [(id, label), ...]) as a host reads it."""
        revision, (_, root, children) = self.bus.call(self.name, self.menu_path(), MENU, "GetLayout",
                                                      GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        assert root.get("children-display") == "submenu", root
        entries = []
        for child_id, props, _ in children:
            assert props.get("type", "standard") == "standard" and props.get("visible", True), props
            entries.append((child_id, props["label"]))
        return revision, entries

    def enabled(self):
        """Whether each item of the menu can be chosen, by label, as a host reads it."""
        _, (_, _, children) = self.bus.call(self.name, self.menu_path(), MENU, "GetLayout",
                                            GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        return {props["label"]: props.get("enabled", True) for _, props, _ in children}

    def click(self, item_id):
        self.bus.call(self.name, self.menu_path(), MENU, "Event",
                      GLib.Variant("(isvu)", (item_id, "clicked", GLib.Variant("s", ""), 0)))
