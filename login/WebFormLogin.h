#pragma once
// The login page's side of the browser host: runs the version check when the first document has loaded
// (on a worker, the windows answering meanwhile), then shows the page; records every navigation and tells the
// popup of each navigation the platform started; cancels the one that asks for the game ("play_gamecode"),
// so the game page never loads in the popup. A game address from a frame of another site, or leading
// elsewhere, is not the game (GameNavigation.h). A mailto: link the player followed on the platform's page
// goes to the popup, which asks before handing it to the desktop; every other address of a scheme that no
// web view shows is refused. A page whose process ends by itself loads again (RestartBudget.h).
#include <string>

#include "browserhost/RestartBudget.h"
#include "browserhost/WebBrowserBase.h"

namespace login {

inline constexpr platform::UINT ID_LOGIN_NAVIGATED = 10001;
inline constexpr platform::UINT ID_LOGIN_MAIL_LINK = 10002;  // posted; the address is in m_strMailLink
// Posted: the login page's process ended too often to be loaded again by itself; the popup asks the player.
inline constexpr platform::UINT ID_LOGIN_PAGE_STOPPED = 10003;

// The address of the most recent navigation the login page started.
extern std::wstring g_strLastNavigateUrl;

class WebFormLogin : public browserhost::CWebBrowserBase {
 public:
  platform::HWND GetHostWindow() override { return m_hHostWnd; }
  void OnDocumentComplete(std::wstring const& url) override;
  void OnBeforeNavigate2(browserhost::Navigation const& navigation, platform::VARIANT_BOOL* cancel) override;
  void OnTopFrameNavigation(browserhost::Navigation const& navigation, platform::VARIANT_BOOL* cancel) override;
  void OnPageProcessEnded(browserhost::PageEnd why) override;
  // Loads the login page (m_strLoginUrl) again; the player asked, so earlier ends no longer count.
  void LoadAgain();

  platform::HWND m_hHostWnd = 0;
  std::wstring m_strLoginUrl;  // what the popup loaded, adapter address included
  browserhost::RestartBudget m_budget;
  bool m_bDocSeen = false;
  bool m_bChecking = false;  // the version check of the first document runs
  std::wstring m_strMailLink;  // the mail address the player followed, until the popup asked about it
};

}  // namespace login
