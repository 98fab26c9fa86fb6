#!/usr/bin/env python3
"""A GlobalShortcuts backend for the desktop portal on the Wayland test rig (org.freedesktop.impl.portal.GlobalShortcuts).

A bound shortcut becomes a key binding of sway (`bindsym ... exec`), whose command calls Fire on this backend,
which then emits Activated for the session that holds the shortcut. So an activation comes from the
compositor's own key handling, whichever window has the focus.

What a desktop would ask the player is played from a mode file (rig-state/mode, one word, read on every
BindShortcuts): accept (the default), decline (response 1), error (a D-Bus error), never (no answer at all),
late (the answer after three seconds). As desktops do, the backend remembers the triggers it gave each
application id (rig-state/remembered.json) and asks again only for shortcut ids it has not seen; each ask is a
line in rig-state/asks.log. A trigger that another live session holds is not given to a second one (its
shortcut comes back without a trigger). Every call is a line in rig-state/calls.log.
"""
import json
import os
import subprocess
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

BUS_NAME = "org.freedesktop.impl.portal.desktop.vxrig"
OBJECT_PATH = "/org/freedesktop/portal/desktop"
IFACE = "org.freedesktop.impl.portal.GlobalShortcuts"
STATE = os.environ["VX_RIG_STATE"]
SWAY_MODIFIERS = {"CTRL": "Ctrl", "SHIFT": "Shift", "ALT": "Mod1", "LOGO": "Mod4", "NUM": "Mod2"}


def log(name, text):
    with open(os.path.join(STATE, name), "a") as f:
        f.write(text + "\n")


def mode():
    try:
        with open(os.path.join(STATE, "mode")) as f:
            return f.read().strip() or "accept"
    except OSError:
        return "accept"


def sway_combo(trigger):
    """The portal's trigger text (CTRL+SHIFT+a) as a sway key combination (Ctrl+Shift+a), or None."""
    parts = trigger.split("+")
    if not parts[-1] or any(part.upper() not in SWAY_MODIFIERS for part in parts[:-1]):
        return None
    return "+".join([SWAY_MODIFIERS[part.upper()] for part in parts[:-1]] + [parts[-1]])


def swaymsg(*args):
    return subprocess.run(["swaymsg", "--", *args], capture_output=True, text=True).returncode == 0


class Session(dbus.service.Object):
    def __init__(self, backend, path, app_id):
        super().__init__(backend.bus, path)
        self.backend, self.path, self.app_id = backend, path, app_id
        self.shortcuts = {}  # id -> sway combination

    @dbus.service.method("org.freedesktop.impl.portal.Session", in_signature="", out_signature="")
    def Close(self):
        log("calls.log", f"Close {self.path}")
        self.backend.close(self)


class Backend(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, OBJECT_PATH)
        self.bus = bus
        self.sessions = {}
        self.bindings = {}  # sway combination -> (session, shortcut id)
        self.remembered_path = os.path.join(STATE, "remembered.json")
        bus.add_signal_receiver(self.name_lost, "NameOwnerChanged", "org.freedesktop.DBus")

    def name_lost(self, name, old, new):
        # The frontend closes a session whose owner left; this catches a frontend that went away itself.
        if name == "org.freedesktop.portal.Desktop" and not new:
            for session in list(self.sessions.values()):
                self.close(session)

    def close(self, session):
        for combo, (holder, _) in list(self.bindings.items()):
            if holder is session:
                swaymsg("unbindsym", combo)
                del self.bindings[combo]
        self.sessions.pop(session.path, None)
        session.remove_from_connection()

    @dbus.service.method(IFACE, in_signature="oosa{sv}", out_signature="ua{sv}")
    def CreateSession(self, handle, session_handle, app_id, options):
        log("calls.log", f"CreateSession {session_handle} app_id={app_id!r}")
        self.sessions[str(session_handle)] = Session(self, str(session_handle), str(app_id))
        return dbus.UInt32(0), dbus.Dictionary({"session_id": dbus.String(str(session_handle)),
                                                "shortcuts": dbus.Array([], signature="(sa{sv})")}, signature="sv")

    @dbus.service.method(IFACE, in_signature="ooa(sa{sv})sa{sv}", out_signature="ua{sv}",
                         async_callbacks=("reply", "error"))
    def BindShortcuts(self, handle, session_handle, shortcuts, parent_window, options, reply, error):
        session = self.sessions.get(str(session_handle))
        wanted = [(str(sid), {str(k): v for k, v in props.items()}) for sid, props in shortcuts]
        log("calls.log", "BindShortcuts " + json.dumps(
            [(sid, str(props.get("preferred_trigger", "")), str(props.get("description", ""))) for sid, props in wanted],
            ensure_ascii=False))
        how = mode()
        if how == "never":
            return
        if how == "error":
            error(dbus.exceptions.DBusException("the rig refuses", name="org.freedesktop.portal.Error.Failed"))
            return
        if session is None:
            reply(dbus.UInt32(2), dbus.Dictionary({}, signature="sv"))
            return
        # Read on every call, so that a test can stand for the player changing a key in the desktop's settings.
        try:
            with open(self.remembered_path) as f:
                self.remembered = json.load(f)
        except (OSError, ValueError):
            self.remembered = {}
        remembered = self.remembered.setdefault(session.app_id, {})
        new = [sid for sid, _ in wanted if sid not in remembered]
        if new:
            log("asks.log", f"{session.app_id!r} {' '.join(new)}")
        if how == "decline":
            reply(dbus.UInt32(1), dbus.Dictionary({}, signature="sv"))
            return
        results = []
        for sid, props in wanted:
            trigger = remembered.get(sid) or str(props.get("preferred_trigger", ""))
            remembered[sid] = trigger
            combo = sway_combo(trigger) if trigger else None
            entry = {"description": props.get("description", dbus.String(""))}
            holder = self.bindings.get(combo) if combo else None
            if combo and (holder is None or holder[0] is session) and (holder or swaymsg(
                    "bindsym", "--no-repeat", combo, "exec", "dbus-send", "--session", "--type=method_call",
                    "--dest=" + BUS_NAME, OBJECT_PATH, "vx.rig.Shortcuts.Fire", "string:" + combo)):
                self.bindings[combo] = (session, sid)
                session.shortcuts[sid] = combo
                entry["trigger_description"] = dbus.String(trigger)
            results.append(dbus.Struct((dbus.String(sid), dbus.Dictionary(entry, signature="sv")),
                                       signature="sa{sv}"))
        with open(self.remembered_path, "w") as f:
            json.dump(self.remembered, f)
        answer = (dbus.UInt32(0), dbus.Dictionary({"shortcuts": dbus.Array(results, signature="(sa{sv})")},
                                                  signature="sv"))
        if how == "late":
            GLib.timeout_add(3000, lambda: reply(*answer) and False)
        else:
            reply(*answer)

    @dbus.service.method(IFACE, in_signature="oo", out_signature="ua{sv}")
    def ListShortcuts(self, handle, session_handle):
        session = self.sessions.get(str(session_handle))
        shortcuts = [(sid, {"trigger_description": combo}) for sid, combo in (session.shortcuts if session else {}).items()]
        return dbus.UInt32(0), dbus.Dictionary({"shortcuts": dbus.Array(shortcuts, signature="(sa{sv})")},
                                               signature="sv")

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return dbus.UInt32(1)

    @dbus.service.method("vx.rig.Shortcuts", in_signature="s", out_signature="")
    def Fire(self, combo):
        holder = self.bindings.get(str(combo))
        log("calls.log", f"Fire {combo} -> {holder[0].path + ' ' + holder[1] if holder else 'nobody'}")
        if holder:
            now = dbus.UInt64(GLib.get_real_time())
            self.Activated(holder[0].path, holder[1], now, {})
            self.Deactivated(holder[0].path, holder[1], now, {})

    @dbus.service.signal(IFACE, signature="osta{sv}")
    def Activated(self, session_handle, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(IFACE, signature="osta{sv}")
    def Deactivated(self, session_handle, shortcut_id, timestamp, options):
        pass


def main(argv):
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    backend = Backend(bus)
    name = dbus.service.BusName(BUS_NAME, bus, do_not_queue=True)  # noqa: F841 (kept while running)
    print("ready", flush=True)
    GLib.MainLoop().run()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
