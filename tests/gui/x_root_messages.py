"""Prints the client messages sent to the root window of the display, as the window manager gets them: "ready",
then one line per message, "TYPE WINDOW D0 D1 D2 D3 D4" (the message type's name, the window it is about and
its five 32-bit values). Xlib through ctypes, since the tests have no Python binding of X."""
import ctypes
import ctypes.util
import sys

SUBSTRUCTURE_NOTIFY = 1 << 19
CLIENT_MESSAGE = 33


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
xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
xlib.XGetAtomName.restype = ctypes.c_char_p
xlib.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

display = xlib.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
xlib.XSelectInput(display, xlib.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY)
xlib.XSync(display, 0)
print("ready", flush=True)
event = Event()
while True:
    xlib.XNextEvent(display, ctypes.byref(event))
    if event.type == CLIENT_MESSAGE and event.client.format == 32:
        name = xlib.XGetAtomName(display, event.client.message_type).decode()
        values = " ".join(str(v & 0xFFFFFFFF) for v in event.client.data)
        print(f"{name} {event.client.window} {values}", flush=True)
