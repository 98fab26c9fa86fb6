#pragma once
// The desktop's work area as the X server tells it: the window manager's _NET_WORKAREA, or else the struts
// of the panels and docks.
#include <optional>

#include "platform/WinTypes.h"

typedef struct _GdkDisplay GdkDisplay;

namespace platform::x11 {

// The monitor's work area from the panels' struts, or nothing when the window manager names a work area
// itself (_NET_WORKAREA, which GDK reads) or the display is not X11.
std::optional<Rect> WorkAreaFromPanels(GdkDisplay* display, Rect monitor);

}  // namespace platform::x11
