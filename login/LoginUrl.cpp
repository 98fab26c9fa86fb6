/*
 * Builds the login address by placing a "mac/<MAC>/" path segment in the configured address,
 * taking the MAC from the first network adapter.
 */
#include "login/LoginUrl.h"

#include "platform/Network.h"
#include "platform/Text.h"

namespace login {

std::wstring FormatMacText(std::optional<std::array<std::uint8_t, 6>> const& a) {
  if (!a) return {};
  return platform::FormatText(L"%02X-%02X-%02X-%02X-%02X-%02X", (*a)[0], (*a)[1], (*a)[2], (*a)[3], (*a)[4], (*a)[5]);
}

std::wstring GetMacAddressText() { return FormatMacText(platform::GetFirstAdapterAddress()); }

std::wstring BuildLoginUrl(std::wstring const& url, std::wstring const& mac) {
  std::wstring const segment = L"mac/" + mac + L"/";
  // With mac "M", both "a/b/" and "a/b" become "a/b/mac/M/": a final slash is reused, otherwise
  // one is added.
  if (!url.empty() && url.back() == L'/') return url + segment;
  if (auto const question = url.rfind(L'?'); question != std::wstring::npos)
    return url.substr(0, question) + segment + url.substr(question);
  return url + L"/" + segment;
}

std::wstring BuildLoginUrl(std::wstring const& url) { return BuildLoginUrl(url, GetMacAddressText()); }

}  // namespace login
