/*
 * Decides whether a navigation of the login page may end the login with a game address. The checks
 * run in order: the address marker, the scheme, the destination's site or host list, then the
 * document that started the load; the first one that fails returns a refusal with its reason.
 */
#include "login/GameNavigation.h"

#include <cwctype>

#include "platform/WebSites.h"

namespace login {
namespace {

// Splits the list on blanks, commas and tabs and lowercases each name before an exact comparison,
// so "A.test, b.test" matches host "a.test"; empty pieces from doubled separators never match.
bool IsOneOf(std::wstring const& host, std::wstring const& list) {
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find_first_of(L" ,\t", start);
    if (end == std::wstring::npos) end = list.size();
    std::wstring name = list.substr(start, end - start);
    for (wchar_t& c : name) c = wchar_t(std::towlower(c));
    if (!name.empty() && name == host) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

GameVerdict WeighGameNavigation(browserhost::Navigation const& navigation, std::wstring const& loginUrl,
                                std::wstring const& gameHosts) {
  // Without the marker the verdict is None, and none of the later checks run.
  if (navigation.url.find(L"play_gamecode") == std::wstring::npos) return {};
  std::wstring const site = platform::SiteOf(loginUrl);
  platform::WebAddress const target = platform::ParseWebAddress(navigation.url);
  if (target.scheme != L"http" && target.scheme != L"https")
    return {GameAsk::Refused, L"not an http or https address"};
  if (site.empty() || (platform::SiteOf(navigation.url) != site && !IsOneOf(target.host, gameHosts)))
    return {GameAsk::Refused, L"leads to " + target.host + L", neither the platform's site " + site +
                                  L" nor a game host of the branding"};
  // The login page's own address redirected by its server: the program started that load itself.
  if (navigation.referrer.empty() && navigation.hostRedirect) return {GameAsk::Game, {}};
  // Any other navigation without a referrer is refused, because the frame that started it cannot
  // be told apart from another site's.
  if (navigation.referrer.empty()) return {GameAsk::Refused, L"started by a document that does not say which"};
  if (std::wstring const starter = platform::SiteOf(navigation.referrer); starter != site)
    return {GameAsk::Refused, L"started by a document of " + (starter.empty() ? L"no site" : starter) +
                                  L", not of the platform's site " + site};
  return {GameAsk::Game, {}};
}

}  // namespace login
