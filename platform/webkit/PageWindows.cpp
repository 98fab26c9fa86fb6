// A page's new windows are plain GTK windows holding a related web view; addresses of other schemes are
// refused there.
#include "PageWindows.h"

#include <array>
#include <string>

#include "platform/Debug.h"
#include "platform/Text.h"

namespace platform::webkit {
namespace {

// Before the page says otherwise, a new window is as large as the main window is at first.
constexpr int kDefaultWidth = 1000;
constexpr int kDefaultHeight = 700;

void OnTitle(WebKitWebView* view, GParamSpec*, GtkWindow* window) {
  char const* title = webkit_web_view_get_title(view);
  char const* uri = webkit_web_view_get_uri(view);
  gtk_window_set_title(window, title && *title ? title : uri ? uri : "");
}

void OnFavicon(WebKitWebView* view, GParamSpec*, GtkWindow* window) {
  cairo_surface_t* icon = webkit_web_view_get_favicon(view);
  if (!icon || cairo_surface_get_type(icon) != CAIRO_SURFACE_TYPE_IMAGE) return;
  int const width = cairo_image_surface_get_width(icon);
  int const height = cairo_image_surface_get_height(icon);
  if (width <= 0 || height <= 0) return;
  if (GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(icon, 0, 0, width, height)) {
    gtk_window_set_icon(window, pixbuf);
    g_object_unref(pixbuf);
  }
}

// The page asked for a size (window.open's width and height): the web view gets it.
void OnReadyToShow(WebKitWebView* view, GtkWindow* window) {
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);
  if (geometry.width > 0 && geometry.height > 0) gtk_window_resize(window, geometry.width, geometry.height);
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_window_present(window);
}

void OnPageClose(WebKitWebView*, GtkWidget* window) {
  gtk_widget_destroy(window);
}

GtkWidget* OnCreate(WebKitWebView* opener, WebKitNavigationAction*, gpointer) {
  return OpenPageWindow(opener);
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  if (!RefuseNonWebAddress(action)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

bool IsWebAddress(std::string_view uri) {
  std::size_t const colon = uri.find(':');
  if (colon == std::string_view::npos) return true;  // relative: resolved against the page
  std::string scheme(uri.substr(0, colon));
  for (char& c : scheme) c = char(g_ascii_tolower(c));
  static constexpr std::array<char const*, 6> kWeb{"http", "https", "about", "data", "blob", "file"};
  for (char const* web : kWeb)
    if (scheme == web) return true;
  return false;
}

bool RefuseNonWebAddress(WebKitNavigationAction* action) {
  char const* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!uri || IsWebAddress(uri)) return false;
  OutputDebugString(L"not for a web view, refused: " + FromUtf8(uri));
  return true;
}

GtkWidget* OpenPageWindow(WebKitWebView* opener) {
  GtkWidget* view = webkit_web_view_new_with_related_view(opener);
  webkit_web_view_set_settings(WEBKIT_WEB_VIEW(view), webkit_web_view_get_settings(opener));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), kDefaultWidth, kDefaultHeight);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "notify::title", G_CALLBACK(OnTitle), window);
  g_signal_connect(view, "notify::uri", G_CALLBACK(OnTitle), window);
  g_signal_connect(view, "notify::favicon", G_CALLBACK(OnFavicon), window);
  g_signal_connect(view, "ready-to-show", G_CALLBACK(OnReadyToShow), window);
  g_signal_connect(view, "close", G_CALLBACK(OnPageClose), window);
  // A page window's own pages open windows in the same way; they hand no address to the desktop.
  g_signal_connect(view, "create", G_CALLBACK(OnCreate), nullptr);
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), nullptr);
  return view;
}

}  // namespace platform::webkit
