/*
 * Reads and writes 32-bit X window properties through GDK's Xlib display. Each call runs inside
 * GDK's error trap, so a window that has gone away raises no X error. Reading keeps values only
 * when the returned type and format match what was asked; otherwise the result is an empty list.
 */
#include "PropertyX11.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace platform::x11 {

std::vector<unsigned long> Property32(GdkDisplay* display, unsigned long window, char const* name,
                                      unsigned long type) {
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  gdk_x11_display_error_trap_push(display);
  int const status = XGetWindowProperty(GDK_DISPLAY_XDISPLAY(display), window,
                                        gdk_x11_get_xatom_by_name_for_display(display, name), 0, 4096, False,
                                        type, &actualType, &format, &count, &after, &data);
  gdk_x11_display_error_trap_pop_ignored(display);
  std::vector<unsigned long> values;
  if (status == Success && data && format == 32 && actualType == type) {
    // Xlib returns format-32 property data as an array of C long, not 32-bit words, so the cast to
    // unsigned long matches it on 64-bit systems too.
    auto const* longs = reinterpret_cast<unsigned long const*>(data);
    values.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return values;
}

void SetProperty32(GdkDisplay* display, unsigned long window, char const* name, unsigned long type,
                   std::vector<unsigned long> const& values) {
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  Atom const property = gdk_x11_get_xatom_by_name_for_display(display, name);
  gdk_x11_display_error_trap_push(display);
  // An empty list deletes the property rather than writing one of length zero.
  if (values.empty())
    XDeleteProperty(xdisplay, window, property);
  else
    XChangeProperty(xdisplay, window, property, type, 32, PropModeReplace,
                    reinterpret_cast<unsigned char const*>(values.data()), int(values.size()));
  gdk_x11_display_error_trap_pop_ignored(display);
}

}  // namespace platform::x11
