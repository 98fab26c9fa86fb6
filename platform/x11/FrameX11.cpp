/*
 * Asks the X server for the window's parent and compares it with the root window, trapping X
 * errors so a failed query yields false.
 */
#include "FrameX11.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace platform::x11 {

bool IsFramed(GdkWindow* window) {
  if (!window || !GDK_IS_X11_WINDOW(window)) return false;
  GdkDisplay* display = gdk_window_get_display(window);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // The query's X error is dropped here, and a failed query returns a zero status.
  gdk_x11_display_error_trap_push(display);
  Status const status =
      XQueryTree(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(window), &root, &parent, &children, &count);
  gdk_x11_display_error_trap_pop_ignored(display);
  // Only the parent is used; the child list is freed.
  if (children) XFree(children);
  return status && parent != root;
}

}  // namespace platform::x11
