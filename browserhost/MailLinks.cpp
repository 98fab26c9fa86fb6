/*
 * Reads a mailto: address into its recipients and subject, and refuses any parameter other than
 * to, cc, bcc, subject and body. It also decides whether a navigation to such an address may be
 * offered: a clicked link of the top document, with a referrer on the trusted site.
 * IsMailLinkToOffer calls ParseMailLink first, so a refused address keeps the parse's reason.
 */
#include "browserhost/MailLinks.h"

#include <cwctype>
#include <string_view>

#include "platform/Text.h"
#include "platform/WebSites.h"

namespace browserhost {
namespace {

// Makes parameter names case-blind, so "Subject" and "SUBJECT" both reach the subject branch.
std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = wchar_t(std::towlower(c));
  return text;
}

// The recipients of one list ("a@x,b@y"), blanks around each dropped, empty ones left out.
void AddRecipients(std::wstring const& list, std::vector<std::wstring>* recipients) {
  std::size_t start = 0;
  // The <= also visits the piece after the last comma. For example, "a@x,b@y" yields "a@x", then
  // "b@y", then stops at start 8. Both "" and "a@x," produce an empty piece, which is skipped.
  while (start <= list.size()) {
    std::size_t const end = std::min(list.find(L',', start), list.size());
    std::wstring one = list.substr(start, end - start);
    one.erase(0, one.find_first_not_of(L' '));
    one.erase(one.find_last_not_of(L' ') + 1);
    if (!one.empty()) recipients->push_back(std::move(one));
    start = end + 1;
  }
}

}  // namespace

std::optional<MailLink> ParseMailLink(std::wstring const& address, std::wstring* reason) {
  auto const refuse = [reason](std::wstring why) -> std::optional<MailLink> {
    if (reason) *reason = std::move(why);
    return std::nullopt;
  };
  if (platform::ParseWebAddress(address).scheme != L"mailto") return refuse(L"not a mail address");
  std::size_t const colon = address.find(L':');
  std::size_t const query = address.find(L'?');
  MailLink link;
  // Decoding happens before the split, so an escaped comma also separates recipients. Without a
  // '?', the count wraps and substr takes the rest of the address.
  AddRecipients(
      platform::DecodePercentEscapes(std::wstring_view(address).substr(colon + 1, query - colon - 1)),
      &link.recipients);
  std::vector<std::wstring> copies, hidden;
  std::wstring_view rest =
      query == std::wstring::npos ? std::wstring_view() : std::wstring_view(address).substr(query + 1);
  while (!rest.empty()) {
    std::size_t const end = rest.find(L'&');
    std::wstring_view const item = rest.substr(0, end);
    std::size_t const equals = item.find(L'=');
    std::wstring const name = Lower(platform::DecodePercentEscapes(item.substr(0, equals)));
    std::wstring const value =
        equals == std::wstring_view::npos ? L"" : platform::DecodePercentEscapes(item.substr(equals + 1));
    // A name without '=' gets an empty value. body is accepted but dropped, and an empty name
    // ("?&") passes. Any other name refuses the whole address, even after recipients were added.
    if (name == L"to")
      AddRecipients(value, &link.recipients);
    else if (name == L"cc")
      AddRecipients(value, &copies);
    else if (name == L"bcc")
      AddRecipients(value, &hidden);
    else if (name == L"subject")
      link.subject = value;
    else if (name != L"body" && !name.empty())
      return refuse(L"names a parameter that the question does not show: " + name);
    if (end == std::wstring_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  // cc and bcc recipients go last, whatever their order in the query:
  // "mailto:a@x?bcc=d@w&cc=c@z&to=b@y" gives a@x, b@y, c@z, d@w.
  link.recipients.insert(link.recipients.end(), copies.begin(), copies.end());
  link.recipients.insert(link.recipients.end(), hidden.begin(), hidden.end());
  return link;
}

bool IsMailLinkToOffer(Navigation const& navigation, std::wstring const& trusted, std::wstring* reason) {
  auto const refuse = [reason](std::wstring why) {
    if (reason) *reason = std::move(why);
    return false;
  };
  if (!ParseMailLink(navigation.url, reason)) return false;
  if (!navigation.userGesture || !navigation.topFrameLink)
    return refuse(L"not a link of the page followed on a click");
  std::wstring const site = platform::SiteOf(trusted);
  // The emptiness check stops a referrer outside any site from matching an equally empty trusted
  // site.
  if (site.empty() || platform::SiteOf(navigation.referrer) != site)
    return refuse(L"not from a document of the trusted site");
  return true;
}

}  // namespace browserhost
