"""A desktop portal of the tests' own for the hotkeys: it owns org.freedesktop.portal.Desktop on the session bus
and offers GlobalShortcuts (CreateSession, ListShortcuts, BindShortcuts) in the dialect named by --dialect:

  documented  as the portal's documentation has it: CreateSession binds nothing, ListShortcuts lists what the
              session holds, BindShortcuts gives every shortcut its preferred trigger (the default)
  plasma      Plasma 5.27: the shortcuts of CreateSession's options are bound (their preferred triggers, but
              none for a key named by --taken), BindShortcuts opens the settings page and answers an empty list
  ended       CreateSession ends with response 2 (what 1.16 answers when its backend fails)
  decline     BindShortcuts ends with response 1, the player's no
  empty       BindShortcuts answers without a list of shortcuts
  error       BindShortcuts fails with a D-Bus error
  never       BindShortcuts never answers
  garbled     BindShortcuts' Response carries arguments of another form than (ua{sv})

Every call is a JSON line in the file named by --log: method, the session's handle token and the shortcuts
given (id and preferred trigger); a settings page or dialog that a desktop would open is a line "dialog".
It reads commands on standard input: "activate ID" sends Activated for the last session's shortcut, "malformed"
sends an Activated whose arguments have the wrong types. It prints "ready", then "bound SESSION" per binding and
"sent" after each command."""
import argparse
import json
import sys
import threading

from gi.repository import Gio, GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
XML = f"""<node><interface name="{SHORTCUTS}">
  <method name="CreateSession"><arg type="a{{sv}}" direction="in"/><arg type="o" direction="out"/></method>
  <method name="ListShortcuts"><arg type="o" direction="in"/><arg type="a{{sv}}" direction="in"/>
    <arg type="o" direction="out"/></method>
  <method name="BindShortcuts"><arg type="o" direction="in"/><arg type="a(sa{{sv}})" direction="in"/>
    <arg type="s" direction="in"/><arg type="a{{sv}}" direction="in"/><arg type="o" direction="out"/></method>
  <property name="version" type="u" access="read"/>
</interface></node>"""

parser = argparse.ArgumentParser()
parser.add_argument("--dialect", default="documented",
                    choices=["documented", "plasma", "ended", "decline", "empty", "error", "never", "garbled"])
parser.add_argument("--taken", action="append", default=[], help="a trigger the desktop gives to nobody")
parser.add_argument("--log", default=None)
arguments = parser.parse_args()

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
loop = GLib.MainLoop()
sessions = []
bound = {}  # session -> [(id, trigger)]


def log(entry):
    if arguments.log:
        with open(arguments.log, "a") as f:
            f.write(json.dumps(entry) + "\n")


def request_path(sender, token):
    return f"{PATH}/request/{sender[1:].replace('.', '_')}/{token}"


def respond(path, code, results):
    bus.emit_signal(None, path, "org.freedesktop.portal.Request", "Response",
                    GLib.Variant("(ua{sv})", (code, results)))


def listed(session):
    return GLib.Variant("a(sa{sv})", [(id, {"trigger_description": GLib.Variant("s", trigger)})
                                      for id, trigger in bound.get(session, [])])


def bind(session, shortcuts):
    bound[session] = [(id, "" if props.get("preferred_trigger") in arguments.taken else props["preferred_trigger"])
                      for id, props in shortcuts]
    print("bound", session, flush=True)


def on_call(connection, sender, path, interface, method, args, invocation):
    values = args.unpack()
    options = values[-1]
    handle = request_path(sender, options["handle_token"])
    session = options.get("session_handle_token") if method == "CreateSession" else values[0]
    given = values[1] if method == "BindShortcuts" else options.get("shortcuts", [])
    log({"method": method, "session": session.rsplit("/", 1)[-1],
         "shortcuts": [[id, props.get("preferred_trigger", "")] for id, props in given]})
    if method == "BindShortcuts" and arguments.dialect == "error":
        invocation.return_dbus_error("org.freedesktop.portal.Error.Failed", "the fake portal refuses")
        return
    invocation.return_value(GLib.Variant("(o)", (handle,)))
    if method == "CreateSession":
        if arguments.dialect == "ended":
            GLib.idle_add(respond, handle, 2, {})
            return
        session = f"{PATH}/session/{sender[1:].replace('.', '_')}/{session}"
        sessions.append(session)
        if arguments.dialect == "plasma":
            bind(session, given)
        GLib.idle_add(respond, handle, 0, {"session_handle": GLib.Variant("o", session)})
    elif method == "ListShortcuts":
        GLib.idle_add(respond, handle, 0, {"shortcuts": listed(session)})
    elif arguments.dialect == "plasma":
        log("dialog")
        GLib.idle_add(respond, handle, 0, {"shortcuts": GLib.Variant("a(sa{sv})", [])})
    elif arguments.dialect == "decline":
        log("dialog")
        GLib.idle_add(respond, handle, 1, {})
    elif arguments.dialect == "empty":
        GLib.idle_add(respond, handle, 0, {})
    elif arguments.dialect == "garbled":
        GLib.idle_add(lambda: bus.emit_signal(None, handle, "org.freedesktop.portal.Request", "Response",
                                              GLib.Variant("(s)", ("shortcuts",))))
    elif arguments.dialect != "never":
        bind(session, given)
        GLib.idle_add(respond, handle, 0, {"shortcuts": listed(session)})


def on_property(connection, sender, path, interface, name):
    return GLib.Variant("u", 1)


bus.register_object(PATH, Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0], on_call, on_property, None)


def command(line):
    what, _, argument = line.strip().partition(" ")
    if what == "activate":
        signal = GLib.Variant("(osta{sv})", (sessions[-1], argument, 0, {}))
    else:
        signal = GLib.Variant("(os)", (sessions[-1] if sessions else PATH, argument))
    bus.emit_signal(None, PATH, SHORTCUTS, "Activated", signal)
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
