#include "browserhost/MailLinks.h"

#include <cwctype>
#include <string_view>

#include "platform/WebSites.h"

namespace browserhost {
namespace {

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// A query item's name, percent escapes undone and lowercase.
std::wstring ItemName(std::wstring_view item) {
  std::wstring name;
  for (std::size_t i = 0; i < item.size() && item[i] != L'='; ++i) {
    wchar_t c = item[i];
    if (c == L'%' && i + 2 < item.size() && HexDigit(item[i + 1]) >= 0 && HexDigit(item[i + 2]) >= 0) {
      c = wchar_t(HexDigit(item[i + 1]) * 16 + HexDigit(item[i + 2]));
      i += 2;
    }
    name += wchar_t(std::towlower(c));
  }
  return name;
}

// Whether a mailto: address asks the mail program to attach a file ("attach", "attachment", in any spelling
// that the program might undo).
bool NamesAttachment(std::wstring const& address) {
  std::size_t const query = address.find(L'?');
  if (query == std::wstring::npos) return false;
  std::wstring_view rest = std::wstring_view(address).substr(query + 1);
  while (!rest.empty()) {
    std::size_t const end = rest.find(L'&');
    if (ItemName(rest.substr(0, end)).starts_with(L"attach")) return true;
    if (end == std::wstring_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

bool IsMailLinkToOffer(Navigation const& navigation, std::wstring const& trusted, std::wstring* reason) {
  auto const refuse = [reason](std::wstring why) {
    if (reason) *reason = std::move(why);
    return false;
  };
  if (platform::ParseWebAddress(navigation.url).scheme != L"mailto") return refuse(L"not a mail address");
  if (NamesAttachment(navigation.url)) return refuse(L"asks to attach a file");
  if (!navigation.userGesture || !navigation.topFrameLink) return refuse(L"not a link of the page followed on a click");
  std::wstring const site = platform::SiteOf(trusted);
  if (site.empty() || platform::SiteOf(navigation.referrer) != site)
    return refuse(L"not from a document of the trusted site");
  return true;
}

}  // namespace browserhost
