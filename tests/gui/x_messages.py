"""Prints the client messages that reach a window, one line each: "TYPE WINDOW D0 D1 D2 D3 D4" (the message
type's name, the window it is about and its five 32-bit values), after a line "ready".

Without arguments the window is the root window, and the lines are what the window manager gets. With
`--forged-copy` it is a window of this script's own that claims to be the main window of a copy of the
program, as any client of the display could make one: never mapped, with `_VX_PROGRAM_WINDOW` = 1 and
`_VX_OWNER_PID` = this script's process (a live process of the user), and the lines are what was sent to it;
"window ID" comes before "ready". Xlib through ctypes, since the tests have no Python binding of X."""
import ctypes
import ctypes.util
import os
import sys

SUBSTRUCTURE_NOTIFY = 1 << 19
CLIENT_MESSAGE = 33
XA_CARDINAL = 6
PROP_MODE_REPLACE = 0


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("pad", ctypes.c_long * 24)]


xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
xlib.XInternAtom.restype = ctypes.c_ulong
xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xlib.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                 ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
xlib.XGetAtomName.restype = ctypes.c_char_p
xlib.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


def set_cardinal(display, window, name, value):
    data = ctypes.c_long(value)  # Xlib takes 32-bit property items as longs
    xlib.XChangeProperty(display, window, xlib.XInternAtom(display, name.encode(), False), XA_CARDINAL, 32,
                         PROP_MODE_REPLACE, ctypes.byref(data), 1)


display = xlib.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
root = xlib.XDefaultRootWindow(display)
if sys.argv[1:] == ["--forged-copy"]:
    window = xlib.XCreateSimpleWindow(display, root, 0, 0, 200, 100, 0, 0, 0)
    set_cardinal(display, window, "_VX_PROGRAM_WINDOW", 1)
    set_cardinal(display, window, "_VX_OWNER_PID", os.getpid())
    print(f"window {window}", flush=True)
else:
    xlib.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY)
xlib.XSync(display, 0)
print("ready", flush=True)
event = Event()
while True:
    xlib.XNextEvent(display, ctypes.byref(event))
    if event.type == CLIENT_MESSAGE and event.client.format == 32:
        name = xlib.XGetAtomName(display, event.client.message_type).decode()
        values = " ".join(str(v & 0xFFFFFFFF) for v in event.client.data)
        print(f"{name} {event.client.window} {values}", flush=True)
