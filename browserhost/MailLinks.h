#pragma once
// Which links a page may hand to the desktop's mail program: a mailto: address without an attachment, a link
// of the top document that the player clicked, on a page of the site that the host trusts (the platform's).
#include <string>

#include "browserhost/WebBrowserBase.h"

namespace browserhost {

// Whether the link may go out once the player agrees; `trusted` is an address of the trusted site. The
// reason says why not.
bool IsMailLinkToOffer(Navigation const& navigation, std::wstring const& trusted, std::wstring* reason = nullptr);

}  // namespace browserhost
