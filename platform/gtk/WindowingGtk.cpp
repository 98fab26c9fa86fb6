#include <gtk/gtk.h>

#include "../webkit/Rendering.h"
#include "../x11/MessagesX11.h"
#include "../internal/UiThread.h"
#include "platform/DesktopEntry.h"
#include "platform/Text.h"
#include "platform/Window.h"

namespace platform {
namespace {

bool g_ready = false;

}  // namespace

bool InitWindowing() {
  if (g_ready) return true;
  // Set once: GDK keeps a copy of the text and never frees an earlier one, and a process without a display
  // comes here again for every role it tries.
  static bool const configured = [] {
    // The windows use X11 facilities (window ids, shapes, key grabs, embedding); on a Wayland session the
    // program runs through XWayland.
    gdk_set_allowed_backends("x11");
    // The window class comes from the program's fixed name rather than from its file name: the installed
    // copy keeps the name it was downloaded under, and the program's own hand-offs start it with a whole
    // command line as argv[0]. Taskbars group the windows with the launcher entries through this class.
    // GDK derives the class from this name at its start (ProgramWindowClass says how), and drops a class
    // set before it without freeing it.
    g_set_prgname(ToUtf8(ProgramDesktopName()).c_str());
    return true;
  }();
  (void)configured;
  bool const offGl = webkit::KeepUserInterfaceOffGl();
  g_ready = gtk_init_check(nullptr, nullptr);
  webkit::AfterGtkStarted(offGl);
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
