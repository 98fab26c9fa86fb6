// The reference the game frame is held against: one GTK window holding one WebKitWebView with WebKit's own
// defaults, nothing of the program in between. Local storage and IndexedDB live in PROFILE_DIR, so a page's
// saves survive a quit and a start with the same folder. SIGTERM closes the window as its close button
// would, so the quit is a normal one.
// Usage: vx_oracle_bare_window URL PROFILE_DIR
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>

namespace {

gboolean CloseWindow(gpointer window) {
  gtk_window_close(GTK_WINDOW(window));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 3) {
    g_printerr("usage: %s URL PROFILE_DIR\n", argv[0]);
    return 2;
  }
  gchar* data = g_build_filename(argv[2], "data", nullptr);
  gchar* cache = g_build_filename(argv[2], "cache", nullptr);
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory", cache, nullptr);
  g_free(data);
  g_free(cache);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "oracle bare window");
  gtk_window_set_default_size(GTK_WINDOW(window), 1000, 700);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_unix_signal_add(SIGTERM, CloseWindow, window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  g_object_unref(context);
  g_object_unref(manager);
  return 0;
}
