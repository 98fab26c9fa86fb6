#pragma once
// Bringing a top-level window to the front with the focus, as the desktop allows it. Window managers refuse
// the focus to a request that cannot show it follows the player's action (focus stealing prevention): the
// request carries the X server's present time, never 0 (which they take for a client that does not know the
// time), and the activation token that the desktop handed over for the click that asked for the window (a
// StatusNotifier host's ProvideXdgActivationToken), as the window's startup id.
#include <gtk/gtk.h>

#include <string>

namespace platform::gtk {

// Keeps the token for the next window that is brought forward within a few seconds; it is used once.
void OfferActivationToken(std::string token);
// Shows the window if it is hidden and brings it to the front with the focus.
void PresentWindow(GtkWindow* window);

}  // namespace platform::gtk
