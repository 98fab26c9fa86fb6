"""A desktop portal of the tests' own for the hotkeys' signals: it owns org.freedesktop.portal.Desktop on the
session bus, offers GlobalShortcuts (CreateSession, BindShortcuts: every shortcut gets its preferred trigger) and
reads commands on standard input: "activate ID" sends Activated for the last session's shortcut, "malformed"
sends an Activated whose arguments have the wrong types. It prints "ready", then "bound SESSION" per binding
and "sent" after each command."""
import sys
import threading

from gi.repository import Gio, GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
XML = f"""<node><interface name="{SHORTCUTS}">
  <method name="CreateSession"><arg type="a{{sv}}" direction="in"/><arg type="o" direction="out"/></method>
  <method name="BindShortcuts"><arg type="o" direction="in"/><arg type="a(sa{{sv}})" direction="in"/>
    <arg type="s" direction="in"/><arg type="a{{sv}}" direction="in"/><arg type="o" direction="out"/></method>
  <property name="version" type="u" access="read"/>
</interface></node>"""

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
loop = GLib.MainLoop()
sessions = []


def request_path(sender, token):
    return f"{PATH}/request/{sender[1:].replace('.', '_')}/{token}"


def respond(path, results):
    bus.emit_signal(None, path, "org.freedesktop.portal.Request", "Response", GLib.Variant("(ua{sv})", (0, results)))


def on_call(connection, sender, path, interface, method, args, invocation):
    options = args.unpack()[-1]
    handle = request_path(sender, options["handle_token"])
    invocation.return_value(GLib.Variant("(o)", (handle,)))
    if method == "CreateSession":
        session = f"{PATH}/session/{sender[1:].replace('.', '_')}/{options['session_handle_token']}"
        GLib.idle_add(respond, handle, {"session_handle": GLib.Variant("o", session)})
    else:
        session, shortcuts = args.unpack()[0], args.unpack()[1]
        given = [(id, {"trigger_description": GLib.Variant("s", props["preferred_trigger"])}) for id, props in shortcuts]
        sessions.append(session)
        GLib.idle_add(respond, handle, {"shortcuts": GLib.Variant("a(sa{sv})", given)})
        print("bound", session, flush=True)


def on_property(connection, sender, path, interface, name):
    return GLib.Variant("u", 1)


bus.register_object(PATH, Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0], on_call, on_property, None)


def command(line):
    what, _, argument = line.strip().partition(" ")
    if what == "activate":
        arguments = GLib.Variant("(osta{sv})", (sessions[-1], argument, 0, {}))
    else:
        arguments = GLib.Variant("(os)", (sessions[-1] if sessions else PATH, argument))
    bus.emit_signal(None, PATH, SHORTCUTS, "Activated", arguments)
    bus.flush_sync(None)
    print("sent", flush=True)


def read_commands():
    for line in sys.stdin:
        GLib.idle_add(command, line)
    GLib.idle_add(loop.quit)


def on_name(connection, name):
    print("ready", flush=True)
    threading.Thread(target=read_commands, daemon=True).start()


Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, on_name, lambda *a: loop.quit())
loop.run()
