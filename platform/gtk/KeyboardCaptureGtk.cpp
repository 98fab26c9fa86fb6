// The keyboard taken whole by one window: an active grab of the seat's keyboard, under which the X server
// sends every key press to that window, also the combinations that other programs (and this one) hold as
// hotkeys, since a key grab of theirs only starts while nobody holds the keyboard.
#include <gdk/gdkx.h>

#include "../internal/UiThread.h"
#include "platform/Keyboard.h"
#include "platform/Window.h"

namespace platform {

bool CaptureKeyboard(CWnd* window, Error* error) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !gtk::IsUiThread()) return Fail(error, 0, "the keyboard is taken on the user-interface thread");
  GdkWindow* gdkWindow = window && GDK_IS_X11_DISPLAY(display)
                             ? gdk_x11_window_lookup_for_display(display, ::Window(window->GetSafeHwnd()))
                             : nullptr;
  if (!gdkWindow) return Fail(error, 0, "the window has no X window of this display");
  GdkGrabStatus const status = gdk_seat_grab(gdk_display_get_default_seat(display), gdkWindow,
                                             GDK_SEAT_CAPABILITY_KEYBOARD, FALSE, nullptr, nullptr, nullptr, nullptr);
  if (status != GDK_GRAB_SUCCESS)
    return Fail(error, int(status), "the keyboard is held by another program (grab status " +
                                        std::to_string(int(status)) + ")");
  return true;
}

void ReleaseKeyboard() {
  if (GdkDisplay* display = gdk_display_get_default()) gdk_seat_ungrab(gdk_display_get_default_seat(display));
}

}  // namespace platform
