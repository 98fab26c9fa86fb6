// Where the window manager publishes no _NET_WORKAREA (XWayland under a wlroots compositor, a bare X
// server, some tiling window managers), the work area is the monitor less the struts that the mapped
// panels and docks set on their windows. The windows are the window manager's client list where there is
// one, otherwise the root window's children.
#include "WorkAreaX11.h"

#include "PropertyX11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <vector>

#include "platform/Struts.h"

namespace platform::x11 {
namespace {

bool IsMapped(GdkDisplay* display, Window window) {
  XWindowAttributes attributes{};
  gdk_x11_display_error_trap_push(display);
  Status const ok = XGetWindowAttributes(GDK_DISPLAY_XDISPLAY(display), window, &attributes);
  return gdk_x11_display_error_trap_pop(display) == 0 && ok && attributes.map_state == IsViewable;
}

std::vector<Window> CandidateWindows(GdkDisplay* display, Window root) {
  std::vector<Window> windows;
  for (unsigned long const window : Property32(display, root, "_NET_CLIENT_LIST", XA_WINDOW))
    windows.push_back(window);
  if (!windows.empty()) return windows;
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  gdk_x11_display_error_trap_push(display);
  if (XQueryTree(GDK_DISPLAY_XDISPLAY(display), root, &rootReturn, &parent, &children, &count) && children)
    windows.assign(children, children + count);
  gdk_x11_display_error_trap_pop_ignored(display);
  if (children) XFree(children);
  return windows;
}

}  // namespace

std::optional<Rect> WorkAreaFromPanels(GdkDisplay* display, Rect monitor) {
  if (!display || !GDK_IS_X11_DISPLAY(display)) return std::nullopt;
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  Window const root = DefaultRootWindow(xdisplay);
  if (!Property32(display, root, "_NET_WORKAREA", XA_CARDINAL).empty()) return std::nullopt;
  int const screenWidth = DisplayWidth(xdisplay, DefaultScreen(xdisplay));
  int const screenHeight = DisplayHeight(xdisplay, DefaultScreen(xdisplay));
  std::vector<Strut> struts;
  for (Window const window : CandidateWindows(display, root)) {
    auto const partial = Property32(display, window, "_NET_WM_STRUT_PARTIAL", XA_CARDINAL);
    auto const full = partial.size() >= 12 ? partial : Property32(display, window, "_NET_WM_STRUT", XA_CARDINAL);
    if (full.size() < 4 || !IsMapped(display, window)) continue;
    auto const at = [&](std::size_t i) { return int(full[i]); };
    if (full.size() >= 12)
      struts.push_back(
          {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9), at(10), at(11)});
    else
      struts.push_back(FullLengthStrut(at(0), at(1), at(2), at(3), screenWidth, screenHeight));
  }
  return WorkAreaFromStruts(monitor, screenWidth, screenHeight, struts);
}

}  // namespace platform::x11
