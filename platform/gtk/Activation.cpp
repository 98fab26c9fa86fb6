#include "Activation.h"

#include <gdk/gdkx.h>

#include "platform/Debug.h"
#include "platform/Text.h"

namespace platform::gtk {
namespace {

// A host hands the token over just before it calls Activate; one older than this belongs to a click that
// brought nothing forward.
constexpr gint64 kTokenLifetimeUs = 10 * G_USEC_PER_SEC;

std::string g_token;
gint64 g_tokenTime = 0;

std::string TakeToken() {
  std::string token;
  if (!g_token.empty() && g_get_monotonic_time() - g_tokenTime <= kTokenLifetimeUs) token = g_token;
  g_token.clear();
  return token;
}

// The X server's present time: a property change on the window and the time of its notification.
guint32 ServerTime(GtkWindow* window) {
  gtk_widget_realize(GTK_WIDGET(window));
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window));
  return gdkWindow && GDK_IS_X11_WINDOW(gdkWindow) ? gdk_x11_get_server_time(gdkWindow) : GDK_CURRENT_TIME;
}

}  // namespace

void OfferActivationToken(std::string token) {
  g_token = std::move(token);
  g_tokenTime = g_get_monotonic_time();
}

void PresentWindow(GtkWindow* window) {
  std::string const token = TakeToken();
  // A mapped window hands the startup id to the window manager at once, a hidden one when it is mapped.
  if (!token.empty()) {
    gtk_window_set_startup_id(window, token.c_str());
    OutputDebugString(FromUtf8("window brought forward with the desktop's activation token " + token));
  }
  guint32 const time = ServerTime(window);
  // GTK gives a window the time it is presented with as its user time only while realizing it: a window shown
  // again after a hide kept the time of its last input, and a desktop that prevents focus stealing (Mutter)
  // mapped it below the window in front, without the focus, though the player had just asked for it.
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gtk_widget_get_visible(GTK_WIDGET(window)) && gdkWindow && GDK_IS_X11_WINDOW(gdkWindow) &&
      time != GDK_CURRENT_TIME)
    gdk_x11_window_set_user_time(gdkWindow, time);
  gtk_window_present_with_time(window, time);
}

}  // namespace platform::gtk
