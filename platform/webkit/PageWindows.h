#pragma once
// Windows that pages open (a link with a target of its own, window.open), and which addresses web views
// show.
#include <webkit2/webkit2.h>

#include <string_view>

namespace platform::webkit {

// A plain window of its own for a page that `opener` opens, as a browser opens a new window of the same
// session: its web view shares the opener's web process and website data (a login holds there too). The
// window is shown when the page is ready for it, at the size the page asked for; it carries the page's
// title and icon, and goes when the page closes itself or the player closes it. Returns the new web view.
GtkWidget* OpenPageWindow(WebKitWebView* opener);

// Whether web views show addresses of this scheme (http, https, about, data, blob, file).
bool IsWebAddress(std::string_view uri);

// A navigation to an address that no web view shows is refused (the debug channel says so): true when the
// navigation is to be ignored.
bool RefuseNonWebAddress(WebKitNavigationAction* action);

}  // namespace platform::webkit
