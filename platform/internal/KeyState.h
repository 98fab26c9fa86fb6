#pragma once
// The key event being handled on the user-interface thread, so that the modifier state of that event can
// be asked for (and the event handed on to a web page) while it is dispatched.
#include <gdk/gdk.h>

namespace platform::gtk {

class CurrentKeyEvent {
 public:
  explicit CurrentKeyEvent(GdkEventKey* event);
  ~CurrentKeyEvent();
  CurrentKeyEvent(CurrentKeyEvent const&) = delete;
  CurrentKeyEvent& operator=(CurrentKeyEvent const&) = delete;

  // The innermost event being dispatched, or nullptr.
  static GdkEventKey* Get();

 private:
  GdkEventKey* m_previous;
};

}  // namespace platform::gtk
