#include <EGL/egl.h>
#include <glib.h>

#include <cstring>

#include "Rendering.h"

namespace platform::webkit {
namespace {

constexpr char kGdkGl[] = "GDK_GL";
constexpr char kEglVendors[] = "__EGL_VENDOR_LIBRARY_FILENAMES";

// WebKit's own message when GTK has no GL: the very state asked for here.
constexpr char kNoGlWarning[] = "Disabled hardware acceleration because GTK failed to initialize GL";

void DropNoGlWarning(gchar const* domain, GLogLevelFlags level, gchar const* message, gpointer) {
  if (message && std::strstr(message, kNoGlWarning)) return;
  g_log_default_handler(domain, level, message, nullptr);
}

}  // namespace

bool KeepUserInterfaceOffGl() {
  if (WebViewsMayUseGl() || g_getenv(kGdkGl) || g_getenv(kEglVendors)) return false;
  // GTK reads GDK_GL when it starts; EGL's dispatcher reads its list of drivers once, at its first call,
  // here with no driver in it. Both variables are taken back at once, so the web page's own processes
  // (which draw with EGL) and the programs started from here see the environment as it was.
  g_setenv(kGdkGl, "disable", TRUE);
  g_setenv(kEglVendors, "", TRUE);
  (void)eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  g_unsetenv(kEglVendors);
  g_log_set_handler(nullptr, G_LOG_LEVEL_WARNING, DropNoGlWarning, nullptr);
  return true;
}

void AfterGtkStarted(bool offGl) {
  if (offGl) g_unsetenv(kGdkGl);
}

}  // namespace platform::webkit
