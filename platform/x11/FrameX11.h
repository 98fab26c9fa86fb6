#pragma once
// Whether a window manager has put a top-level window into a frame of its own.
typedef struct _GdkWindow GdkWindow;

namespace platform::x11 {

// True when the window's parent on the X server is not the root window (a reparenting window manager's
// frame); false without one, for a window that is not X11's, or when the server cannot say.
bool IsFramed(GdkWindow* window);

}  // namespace platform::x11
