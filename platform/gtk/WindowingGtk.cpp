#include <gtk/gtk.h>

#include "../x11/MessagesX11.h"
#include "UiThread.h"
#include "platform/Window.h"

namespace platform {
namespace {

bool g_ready = false;

}  // namespace

bool InitWindowing() {
  if (g_ready) return true;
  // The windows use X11 facilities (window ids, shapes, key grabs, embedding); on a Wayland session the
  // program runs through XWayland. Set once: GDK keeps a copy of the text and never frees an earlier one,
  // and a process without a display comes here again for every role it tries.
  static bool const x11Only = (gdk_set_allowed_backends("x11"), true);
  (void)x11Only;
  g_ready = gtk_init_check(nullptr, nullptr);
  if (g_ready) {
    gtk::RememberUiThread();
    x11::InstallMessageFilter();
  }
  return g_ready;
}

bool IsWindowingReady() { return g_ready; }

void RunLoopUntil(bool const& done) {
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

void PumpMessages() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace platform
