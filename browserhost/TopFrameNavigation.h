#pragma once
// Who may move a window's top document. The login window and the game window have no address bar: the
// player trusts what they show because the program put it there. Their top document moves only when the
// program loads it (or the server redirects that load), when the player goes back, forward or reloads, when
// the player clicks a link of the top document, or when a document of the trusted site or the top document's
// own site starts it. A frame of another site (an advertisement) moves nothing, after a click or not.
// Which document started a navigation is known only by the referrer its request names, so a navigation
// without one, that none of the others explains, is refused.
#include <string>

#include "browserhost/WebBrowserBase.h"

namespace browserhost {

struct TopFrameVerdict {
  bool take = true;
  std::wstring reason;  // for the debug channel, when refused
};

// `trusted` is an address of the site the window is for; `shown`, the top document's address now.
TopFrameVerdict WeighTopFrameNavigation(Navigation const& navigation, std::wstring const& trusted,
                                        std::wstring const& shown);

// Weighs the navigation of the host's top document, cancels it when refused and says so on the debug
// channel: "not for this window (<reason>): <address>".
void GuardTopFrame(CWebBrowserBase& host, Navigation const& navigation, std::wstring const& trusted,
                   VARIANT_BOOL* cancel);

}  // namespace browserhost
