"""A small StatusNotifier watcher and host, as a desktop panel runs one: owns org.kde.StatusNotifierWatcher on
the session bus, keeps the registered items (dropping one whose bus name goes away) and prints "ready", then
"registered SERVICE" and "unregistered SERVICE" lines. With --no-host it says no host shows items until it gets
SIGUSR1, as a watcher does whose panel starts later."""
import signal
import sys

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
INTERFACE = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
  <signal name="StatusNotifierHostUnregistered"/>
</interface></node>"""


class Watcher:
    def __init__(self, connection, host):
        self.connection = connection
        self.host = host
        self.items = {}  # service -> name watch id

    def host_registered(self):
        self.host = True
        self.connection.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierHostRegistered", None)
        return GLib.SOURCE_CONTINUE

    def say(self, line):
        print(line, flush=True)

    def emit(self, signal, service):
        if not self.connection.is_closed():
            self.connection.emit_signal(None, "/StatusNotifierWatcher", WATCHER, signal,
                                        GLib.Variant("(s)", (service,)))

    def register(self, service, sender):
        # A service is a bus name, or an object path on the sender's connection.
        if service.startswith("/"):
            service = sender + service
        if service in self.items:
            return
        name = service.split("/", 1)[0]
        self.items[service] = Gio.bus_watch_name_on_connection(
            self.connection, name, Gio.BusNameWatcherFlags.NONE, None,
            lambda _c, _n: self.unregister(service))
        self.say(f"registered {service}")
        self.emit("StatusNotifierItemRegistered", service)

    def unregister(self, service):
        watch = self.items.pop(service, None)
        if watch is None:
            return
        Gio.bus_unwatch_name(watch)
        self.say(f"unregistered {service}")
        self.emit("StatusNotifierItemUnregistered", service)

    def on_call(self, _connection, sender, _path, _interface, method, parameters, invocation):
        if method == "RegisterStatusNotifierItem":
            self.register(parameters.unpack()[0], sender)
        invocation.return_value(None)

    def on_property(self, _connection, _sender, _path, _interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", sorted(self.items))
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", self.host)
        return GLib.Variant("i", 0)


def main():
    loop = GLib.MainLoop()
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    watcher = Watcher(connection, host="--no-host" not in sys.argv)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, watcher.host_registered)
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
    connection.register_object("/StatusNotifierWatcher", info, watcher.on_call, watcher.on_property, None)

    def lost(_connection, _name):
        if not connection.is_closed():
            print("watcher name not available", file=sys.stderr, flush=True)
        loop.quit()

    Gio.bus_own_name_on_connection(connection, WATCHER, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                                   lambda _c, _n: watcher.say("ready"), lost)
    connection.connect("closed", lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
