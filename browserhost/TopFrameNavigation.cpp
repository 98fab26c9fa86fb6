/*
 * Applies the top-frame rule to one navigation; GuardTopFrame turns a refusal into a cancel and a
 * debug line.
 */
#include "browserhost/TopFrameNavigation.h"

#include "platform/Debug.h"
#include "platform/WebSites.h"

namespace browserhost {

TopFrameVerdict WeighTopFrameNavigation(Navigation const& navigation, std::wstring const& trusted,
                                        std::wstring const& shown) {
  // Any of these flags takes the navigation before the referrer is looked at.
  if (navigation.hostLoad || navigation.hostRedirect || navigation.history || navigation.topFrameLink)
    return {};
  if (navigation.referrer.empty()) return {false, L"started by a document that does not say which"};
  std::wstring const starter = platform::SiteOf(navigation.referrer);
  std::wstring const site = platform::SiteOf(trusted);
  std::wstring const own = platform::SiteOf(shown);
  // starter must be non-empty, so a referrer outside any site never matches an empty trusted or
  // shown site.
  if (!starter.empty() && (starter == site || starter == own)) return {};
  return {false, L"started by a document of " + (starter.empty() ? L"no site" : starter) + L", neither of " +
                     (site.empty() ? L"no site" : site) + L" nor of the page on show"};
}

void GuardTopFrame(CWebBrowserBase& host, Navigation const& navigation, std::wstring const& trusted,
                   VARIANT_BOOL* cancel) {
  TopFrameVerdict const verdict = WeighTopFrameNavigation(navigation, trusted, host.ShownAddress());
  // A refusal sets cancel to -1 (VARIANT_TRUE) before the debug line.
  if (verdict.take) return;
  *cancel = -1;
  platform::OutputDebugString(L"not for this window (" + verdict.reason + L"): " + navigation.url);
}

}  // namespace browserhost
