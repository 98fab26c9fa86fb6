#pragma once
// The game page view: the web browser control in the game frame. After every completed document it
// connects its click sink to the current document, so that clicked links are written to the debug
// channel; clicks, navigation, new windows and errors keep the browser's own course.
#include <functional>
#include <string>

#include "browserhost/WebBrowserBase.h"
#include "platform/Window.h"

namespace gameframe {

class CMyHtmlView : public browserhost::CWebBrowserBase {
 public:
  static constexpr platform::UINT kControlId = 10000;
  static constexpr platform::UINT ID_MAIL_LINK = 10001;  // posted to the frame: m_strMailLink waits for a question

  // Creates the view inside `frame`, active and empty.
  bool Create(platform::CWnd* frame);
  bool Navigate2(std::wstring const& url) {
    m_strHome = url;
    return NavigateTo(url);
  }
  bool MoveWindow(platform::Rect const& rect) { return SetBrowserRect(rect); }

  platform::HWND GetHostWindow() override { return m_hParent; }
  void OnDocumentComplete(std::wstring const& url) override;
  // A mail link that the player clicked on the game page goes to the frame, which asks before the desktop's
  // mail program gets it; every other address of a scheme that no web view shows is refused.
  void OnBeforeNavigate2(browserhost::Navigation const& navigation, platform::VARIANT_BOOL* cancel) override;
  void OnTopFrameNavigation(browserhost::Navigation const& navigation, platform::VARIANT_BOOL* cancel) override;
  std::wstring m_strMailLink;

  // The view's own pre-translation: the page gets a key first; true when it has it.
  bool PreTranslateMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
    return TranslateKey(message, wParam, lParam);
  }

  // The page's own full screen: told through m_onPageFullScreen, ended by LeavePageFullScreen.
  std::function<void(bool fullScreen)> m_onPageFullScreen;
  void OnFullScreen(bool fullScreen) override;
  bool IsPageFullScreen();
  void LeavePageFullScreen();
  // The page's process ended by itself (MyHtmlView.cpp's debug line says why); the frame decides what follows.
  std::function<void(browserhost::PageEnd why)> m_onPageEnded;
  // The first document of any frame has loaded (once per view).
  std::function<void()> m_onFirstDocument;
  void OnPageProcessEnded(browserhost::PageEnd why) override;

  // While the main window is hidden the page is hidden too (document.hidden) and silent; a mute of its own
  // stays as the page set it.
  void SetHidden(bool hidden);
  // The player's mute, apart from the boss key's: the page is silent while either holds.
  void SetPlayerMuted(bool muted);
  bool SetZoomPercent(int percent);
  // The page's picture as the view shows it; false when there is no page to take.
  bool Snapshot(platform::IWebBrowser2::SnapshotDone done);

 private:
  void ConnectSink();
  void ApplyMute();

  bool m_bHiddenMuted = false;  // the boss key's
  bool m_bPlayerMuted = false;  // the player's own

  platform::HWND m_hParent = 0;
  std::wstring m_strHome;  // the game address: the site whose pages may move the view and whose mail links may go out
  platform::IDispatch* m_pDocument = nullptr;
  std::uint32_t m_dwCookie = 0;
};

}  // namespace gameframe
