// The screen: the primary monitor, the active window, the pointer.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>

#include "../x11/PropertyX11.h"
#include "../x11/WorkAreaX11.h"
#include "platform/Window.h"

namespace platform {
namespace {

// The primary monitor's rectangle, whole or without panels; empty without a display. GDK gives the whole
// monitor as work area where the window manager names none; the panels' struts say more there.
Rect PrimaryMonitorRect(bool workArea) {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, 0, 0};
  if (monitor) workArea ? gdk_monitor_get_workarea(monitor, &area) : gdk_monitor_get_geometry(monitor, &area);
  Rect const rect{area.x, area.y, area.x + area.width, area.y + area.height};
  if (!monitor || !workArea) return rect;
  return x11::WorkAreaFromPanels(display, rect).value_or(rect);
}

}  // namespace

Rect GetWorkArea() { return PrimaryMonitorRect(true); }

Rect GetScreenRect() { return PrimaryMonitorRect(false); }

// The window manager names the active window on the root window (_NET_ACTIVE_WINDOW).
HWND GetForegroundWindow() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return 0;
  auto const active = x11::Property32(display, DefaultRootWindow(GDK_DISPLAY_XDISPLAY(display)),
                                      "_NET_ACTIVE_WINDOW", XA_WINDOW);
  return active.size() == 1 ? HWND(active[0]) : 0;
}

Point GetCursorPos() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return {};
  int x = 0, y = 0;
  gdk_device_get_position(gdk_seat_get_pointer(gdk_display_get_default_seat(display)), nullptr, &x, &y);
  return {x, y};
}

}  // namespace platform
