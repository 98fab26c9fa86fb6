#pragma once
// Which links a page may hand to the desktop's mail program: a mailto: address whose every parameter the
// question shows or the mail program only fills in (to, cc, bcc, subject, body), a link of the top document
// that the player clicked, on a page of the site that the host trusts (the platform's).
#include <optional>
#include <string>
#include <vector>

#include "browserhost/WebBrowserBase.h"

namespace browserhost {

// A mailto: address as the question shows it: every recipient (the address's own, to, cc and bcc, in
// that order) and the subject, percent escapes undone (UTF-8).
struct MailLink {
  std::vector<std::wstring> recipients;
  std::wstring subject;
};

// The address read, or nullopt with the reason: not a mailto: address, or a parameter other than to, cc,
// bcc, subject and body (an attachment, a header the mail program would take, a name it might undo).
std::optional<MailLink> ParseMailLink(std::wstring const& address, std::wstring* reason = nullptr);

// Whether the link may go out once the player agrees; `trusted` is an address of the trusted site. The
// reason says why not.
bool IsMailLinkToOffer(Navigation const& navigation, std::wstring const& trusted,
                       std::wstring* reason = nullptr);

}  // namespace browserhost
