// Timings on the X server for the benchmarks, as a person's keyboard would cause them (XTEST).
//
//   vx-xbench bosskey WINDOW COUNT [KEY] [PAUSE_MS]
//       COUNT times: press and release KEY (default F10), wait for WINDOW's UnmapNotify, PAUSE_MS later
//       (default 100) press it again and wait for its MapNotify. One line per press pair:
//       "<µs key press -> unmapped> <µs key press -> mapped>". Exits 1 when a window change does not come
//       within 5 s.
//   vx-xbench presskeys COUNT KEY PAUSE_MS
//       COUNT times: press KEY, release it 20 ms later, wait PAUSE_MS. One line per press: the CLOCK_MONOTONIC
//       time (ms) at which the X server had the press.
//   vx-xbench waitpixel X Y RMIN GMIN BMIN TIMEOUT_MS [RMAX GMAX BMAX]
//       Polls the screen pixel at X,Y until every channel lies between its minimum and its maximum (default
//       255) and prints the CLOCK_MONOTONIC time (seconds) of the reading that matched; exits 1 on time-out.
//       The maxima tell a colour from white: gold is r >= 181, g >= 141, b <= 120.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Waits for an event of `type` on `window`; false after `timeout` seconds.
bool WaitFor(Display* display, Window window, int type, double timeout) {
  double const deadline = Now() + timeout;
  while (true) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == type && event.xany.window == window) return true;
    }
    double const left = deadline - Now();
    if (left <= 0) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, int(left * 1000) + 1);
  }
}

void PressKey(Display* display, KeyCode code) {
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XFlush(display);
}

void Sleep(int ms) {
  timespec const ts{ms / 1000, long(ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

int PressKeys(Display* display, int argc, char** argv) {
  if (argc < 5) return 2;
  int const count = std::atoi(argv[2]);
  KeySym const sym = XStringToKeysym(argv[3]);
  int const pauseMs = std::atoi(argv[4]);
  KeyCode const code = XKeysymToKeycode(display, sym);
  if (sym == NoSymbol || code == 0) {
    std::fprintf(stderr, "no key for %s\n", argv[3]);
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XSync(display, False);  // the server has handled the press when this returns
    double const pressed = Now() * 1000.0;
    Sleep(20);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    std::printf("%.3f\n", pressed);
    std::fflush(stdout);
    Sleep(pauseMs);
  }
  return 0;
}

int BossKey(Display* display, int argc, char** argv) {
  if (argc < 4) return 2;
  Window const window = std::strtoul(argv[2], nullptr, 0);
  int const count = std::atoi(argv[3]);
  KeySym const sym = XStringToKeysym(argc > 4 ? argv[4] : "F10");
  int const pauseMs = argc > 5 ? std::atoi(argv[5]) : 100;
  KeyCode const code = XKeysymToKeycode(display, sym);
  if (sym == NoSymbol || code == 0) {
    std::fprintf(stderr, "no key for %s\n", argc > 4 ? argv[4] : "F10");
    return 2;
  }
  XSelectInput(display, window, StructureNotifyMask);
  XSync(display, False);
  timespec const pause{pauseMs / 1000, (pauseMs % 1000) * 1000000L};
  for (int i = 0; i < count; ++i) {
    double const hideStart = Now();
    PressKey(display, code);
    if (!WaitFor(display, window, UnmapNotify, 5.0)) {
      std::fprintf(stderr, "press %d: the window stayed mapped\n", i + 1);
      return 1;
    }
    double const hidden = Now();
    nanosleep(&pause, nullptr);
    double const showStart = Now();
    PressKey(display, code);
    if (!WaitFor(display, window, MapNotify, 5.0)) {
      std::fprintf(stderr, "press %d: the window stayed unmapped\n", i + 1);
      return 1;
    }
    double const shown = Now();
    std::printf("%.0f %.0f\n", (hidden - hideStart) * 1e6, (shown - showStart) * 1e6);
    std::fflush(stdout);
    nanosleep(&pause, nullptr);
  }
  return 0;
}

int WaitPixel(Display* display, int argc, char** argv) {
  if (argc < 8) return 2;
  int const x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  unsigned long const minimum[3] = {std::strtoul(argv[4], nullptr, 10), std::strtoul(argv[5], nullptr, 10),
                                    std::strtoul(argv[6], nullptr, 10)};
  unsigned long maximum[3] = {255, 255, 255};
  for (int i = 0; i < 3 && 8 + i < argc; ++i) maximum[i] = std::strtoul(argv[8 + i], nullptr, 10);
  double const deadline = Now() + std::atof(argv[7]) / 1000.0;
  Window const root = DefaultRootWindow(display);
  Visual const* visual = DefaultVisual(display, DefaultScreen(display));
  timespec const interval{0, 2000000L};
  while (Now() < deadline) {
    double const at = Now();
    XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image) {
      unsigned long const pixel = XGetPixel(image, 0, 0);
      XDestroyImage(image);
      unsigned long const channels[3] = {(pixel & visual->red_mask) >> 16, (pixel & visual->green_mask) >> 8,
                                         pixel & visual->blue_mask};
      bool inside = true;
      for (int i = 0; i < 3; ++i) inside = inside && channels[i] >= minimum[i] && channels[i] <= maximum[i];
      if (inside) {
        std::printf("%.6f\n", at);
        return 0;
      }
    }
    nanosleep(&interval, nullptr);
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string const mode = argc > 1 ? argv[1] : "";
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("vx-xbench: no display\n", stderr);
    return 2;
  }
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fputs("vx-xbench: the X server has no XTEST\n", stderr);
    return 2;
  }
  int const result = mode == "bosskey"     ? BossKey(display, argc, argv)
                     : mode == "presskeys" ? PressKeys(display, argc, argv)
                     : mode == "waitpixel" ? WaitPixel(display, argc, argv)
                                           : 2;
  if (result == 2)
    std::fputs("usage: vx-xbench bosskey WINDOW COUNT [KEY] [PAUSE_MS] | presskeys COUNT KEY PAUSE_MS | "
               "waitpixel X Y R G B MS [R G B]\n",
               stderr);
  XCloseDisplay(display);
  return result;
}
