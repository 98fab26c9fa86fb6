"""Drives windows on the test display as a person would: the X server's pointer and keyboard (xdotool),
window geometry, and pixels of screenshots (ImageMagick's import)."""
import ctypes
import queue
import subprocess
import threading
import time


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def send_client_message(window, name, data=()):
    """Sends the window a ClientMessage of the atom name with up to five 32-bit values, as any X client may
    (Xlib through ctypes: the tests have no Python binding of X)."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    event = _XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, name.encode(), False)
    event.xclient.format = 32
    for i, value in enumerate(data):
        event.xclient.data[i] = value
    x11.XSendEvent(display, window, False, 0, ctypes.byref(event))
    x11.XSync(display, False)
    x11.XCloseDisplay(display)


def run(*args, env=None):
    """A command's standard output; `env` names another display than this process's own."""
    return subprocess.run(args, check=True, capture_output=True, text=True, env=env).stdout


def wait_for(predicate, timeout=10.0, interval=0.02, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError(f"timed out waiting for {what}")


def visible_windows(pid, env=None):
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                            capture_output=True, text=True, env=env)
    return [int(line) for line in result.stdout.split()]


def geometry(window, env=None):
    values = dict(line.split("=", 1)
                  for line in run("xdotool", "getwindowgeometry", "--shell", str(window), env=env).split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def window_class(window):
    """The instance and class of a window's WM_CLASS, as taskbars match them against desktop entries."""
    value = run("xprop", "-id", str(window), "WM_CLASS").split("=", 1)[1]
    return tuple(part.strip().strip('"') for part in value.split(","))


def move(x, y):
    run("xdotool", "mousemove", "--sync", str(x), str(y))


def press(button=1):
    run("xdotool", "mousedown", str(button))


def release(button=1):
    run("xdotool", "mouseup", str(button))


def click(x, y, repeat=1):
    move(x, y)
    run("xdotool", "click", "--repeat", str(repeat), "--delay", "60", "1")


def key(*names):
    run("xdotool", "key", "--delay", "30", *names)


class Screenshot:
    """The whole screen as RGB bytes (of the display of `env`, this process's own when None)."""

    def __init__(self, env=None):
        info = run("xwininfo", "-root", env=env)
        self.width = int(info.split("Width:")[1].split()[0])
        self.height = int(info.split("Height:")[1].split()[0])
        self.pixels = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                                     check=True, capture_output=True, env=env).stdout

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.pixels[at:at + 3])

    def region(self, x, y, w, h):
        return bytes(b for row in range(y, y + h)
                     for b in self.pixels[(row * self.width + x) * 3:(row * self.width + x + w) * 3])

    def brightness(self, x, y, w, h):
        data = self.region(x, y, w, h)
        return sum(data) / max(1, len(data))


class Program:
    """A started program whose standard output lines (and, on request, standard error lines) can be awaited."""

    def __init__(self, *args, env=None, capture_stderr=False):
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, text=True, env=env,
                                        stderr=subprocess.PIPE if capture_stderr else None)
        self.lines = queue.Queue()
        self.error_lines = queue.Queue()
        self.readers = [threading.Thread(target=self._read, args=(self.process.stdout, self.lines), daemon=True)]
        if capture_stderr:
            self.readers.append(threading.Thread(target=self._read, args=(self.process.stderr, self.error_lines),
                                                 daemon=True))
        for reader in self.readers:
            reader.start()

    @staticmethod
    def _read(stream, lines):
        for line in stream:
            lines.put(line.rstrip("\n"))

    @staticmethod
    def _next(lines, timeout):
        try:
            return lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("the program printed nothing") from None

    def line(self, timeout=10.0):
        return self._next(self.lines, timeout)

    def error_line(self, timeout=10.0):
        return self._next(self.error_lines, timeout)

    def rest(self):
        """Ends the program and gives the standard output lines not yet read."""
        self.close()
        return [self.lines.get() for _ in range(self.lines.qsize())]

    def window(self, count=1):
        return wait_for(lambda: visible_windows(self.process.pid)[:count] if
                        len(visible_windows(self.process.pid)) >= count else None, what="a window")[0]

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=10)
        for reader in self.readers:
            reader.join(timeout=10)
        for stream in (self.process.stdout, self.process.stderr):
            if stream:
                stream.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
