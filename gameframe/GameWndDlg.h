#pragma once
// The game frame: in the game-frame process, the window that embeds itself into the main window (below
// its title bar, placed by the main side) and shows the game page. It ends when the main window closes
// it or is gone.
#include <memory>
#include <string>

#include "gameframe/MyHtmlView.h"
#include "platform/Dialog.h"

namespace gameframe {

class CGameWndDlg : public platform::CDialog {
 public:
  static constexpr platform::UINT IDD = 328;

  CGameWndDlg(platform::HWND frameWnd, std::wstring gameUrl);
  ~CGameWndDlg() override;

  // Watches the main window once a second; when it is gone, closes the frame and ends the process.
  static void WatchFrameThread(CGameWndDlg* frame);

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  bool PreTranslateMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

 private:
  static constexpr platform::UINT kTimerFullScreenState = 1;
  static constexpr platform::UINT kFullScreenStateDelayMs = 500;
  static constexpr platform::UINT kPageTakesSizeMs = 100;

  void FollowMainFullScreen();
  void ShowFullScreenState();

  std::unique_ptr<CMyHtmlView> m_pView;
  bool m_bMainFullScreen = false;   // as the main window's last resize said
  bool m_bShownFullScreen = false;  // the frame's own state, which the page is told
  platform::HWND m_hFrameWnd;
  std::wstring m_strUrl;
};

}  // namespace gameframe
