#pragma once
// Every key event reaches a page once. WebKit answers key events asynchronously: it takes each event,
// sends it to the page, and when the page leaves it alone hands a copy back to the toplevel window
// (gtk_main_do_event), after telling the view to pass on the next key event it gets instead of sending it
// to the page. The host's key path may bring that copy to the view more than once (its own filter, the
// focus chain, GtkWindow's default handler); every touch after the first would send the key to the page
// again, and each such copy comes back in turn: one press would become an endless stream of keydowns.
// KeyDelivery watches a view's key events and lets each one through at most twice: once to the page,
// once more as the copy that comes back (which WebKit passes on). Further touches stop at the view.
#include <gtk/gtk.h>

namespace platform::webkit {

class KeyDelivery {
 public:
  // Watches `view` (a WebKitWebView) until it goes.
  static void Watch(GtkWidget* view);
};

}  // namespace platform::webkit
