#pragma once
// The game page view: the web browser control in the game frame. After every completed document it
// connects its click sink to the current document, so that clicked links are written to the debug
// channel; clicks, navigation, new windows and errors keep the browser's own course.
#include <string>

#include "browserhost/WebBrowserBase.h"
#include "platform/Window.h"

namespace gameframe {

class CMyHtmlView : public browserhost::CWebBrowserBase {
 public:
  static constexpr platform::UINT kControlId = 10000;

  // Creates the view inside `frame`, active and empty.
  bool Create(platform::CWnd* frame);
  bool Navigate2(std::wstring const& url) { return NavigateTo(url); }
  bool MoveWindow(platform::Rect const& rect) { return SetBrowserRect(rect); }

  platform::HWND GetHostWindow() override { return m_hParent; }
  void OnDocumentComplete(std::wstring const& url) override;

 private:
  void ConnectSink();

  platform::HWND m_hParent = 0;
  platform::IDispatch* m_pDocument = nullptr;
  std::uint32_t m_dwCookie = 0;
};

}  // namespace gameframe
