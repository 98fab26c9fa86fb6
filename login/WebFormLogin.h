#pragma once
// The login page's side of the browser host: runs the version check when the first document has loaded
// (on a worker, the windows answering meanwhile), then shows the page; records every navigation and tells the
// popup; cancels a navigation that asks for the game ("play_gamecode"), so the game page never loads in the
// popup.
#include <string>

#include "browserhost/WebBrowserBase.h"

namespace login {

inline constexpr platform::UINT ID_LOGIN_NAVIGATED = 10001;

// The address of the most recent navigation the login page started.
extern std::wstring g_strLastNavigateUrl;

class WebFormLogin : public browserhost::CWebBrowserBase {
 public:
  platform::HWND GetHostWindow() override { return m_hHostWnd; }
  void OnDocumentComplete(std::wstring const& url) override;
  void OnBeforeNavigate2(std::wstring const& url, platform::VARIANT_BOOL* cancel) override;

  platform::HWND m_hHostWnd = 0;
  bool m_bDocSeen = false;
  bool m_bChecking = false;  // the version check of the first document runs
};

}  // namespace login
