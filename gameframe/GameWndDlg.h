#pragma once
// The game frame: in the game-frame process, the window that embeds itself into the main window (below
// its title bar, placed by the main side) and shows the game page. It ends when the main window closes
// it or is gone.
#include <memory>
#include <string>

#include "browserhost/RestartBudget.h"
#include "gameframe/MyHtmlView.h"
#include "platform/Dialog.h"
#include "ui/NoticeBar.h"
#include "ui/StoppedGamePanel.h"

namespace gameframe {

class CGameWndDlg : public platform::CDialog {
 public:
  static constexpr platform::UINT IDD = 328;
  static constexpr platform::UINT IDC_NOTICE = 1101;
  static constexpr platform::UINT IDC_BTN_RELOAD = 1102;  // the stopped page's 重新加载
  static constexpr platform::UINT IDC_BTN_SERVER_LIST = 1103;  // the stopped page's 选择服务器

  CGameWndDlg(platform::HWND frameWnd, std::wstring gameUrl);
  ~CGameWndDlg() override;

  // Watches the main window once a second; when it is gone, closes the frame and ends the process.
  static void WatchFrameThread(CGameWndDlg* frame);

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  bool PreTranslateMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;
  void OnPaint(cairo_t* cr) override;

 private:
  static constexpr platform::UINT kTimerFullScreenState = 1;
  static constexpr platform::UINT kFullScreenStateDelayMs = 500;
  static constexpr platform::UINT kPageTakesSizeMs = 100;
  static constexpr platform::UINT kTimerReloadAfterEnd = 2;

  void FollowMainFullScreen();
  void ShowFullScreenState();
  // Loads the game address again, whether or not the page is alive; the stopped page goes.
  void Reload();
  // The page's process ended by itself: the page loads again, or the stopped page shows when it ended too often.
  void OnPageEnded();
  // Ctrl+=, Ctrl+- and Ctrl+0 that the page left alone: the page's zoom one step up, down, or back to
  // none; kept in the settings. True when the key was one of them.
  bool ZoomKey(platform::WPARAM key);
  void SetZoom(int percent);
  void TakeScreenshot();

  std::unique_ptr<CMyHtmlView> m_pView;
  bool m_bMainFullScreen = false;   // as the main window's last resize said
  bool m_bShownFullScreen = false;  // the frame's own state, which the page is told
  browserhost::RestartBudget m_pageBudget;
  ui::CNoticeBar m_notice;
  ui::CStoppedGamePanel m_stopped;
  int m_nZoom = 100;  // percent
  std::shared_ptr<int> m_pAlive = std::make_shared<int>(0);  // a screenshot's notice asks whether the frame lives
  platform::HWND m_hFrameWnd;
  std::wstring m_strUrl;
};

}  // namespace gameframe
