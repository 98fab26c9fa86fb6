#include "gameframe/GameWndDlg.h"

#include <chrono>
#include <thread>

#include "browserhost/MailLinks.h"
#include "config/DataFolder.h"
#include "config/PageZoom.h"
#include "config/PlayerChoices.h"
#include "gameframe/FrameMessages.h"
#include "gameframe/SandboxNotice.h"
#include "gameframe/Screenshots.h"
#include "platform/App.h"
#include "platform/Debug.h"
#include "platform/Keyboard.h"
#include "platform/Messages.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "ui/MailLinkPrompt.h"

namespace gameframe {

using namespace platform;

CGameWndDlg::CGameWndDlg(HWND frameWnd, std::wstring gameUrl) : CDialog(IDD), m_hFrameWnd(frameWnd), m_strUrl(std::move(gameUrl)) {
  ModifyStyle(WS_CAPTION, 0);
  OnCommand(CMyHtmlView::ID_MAIL_LINK, [this] {
    if (!m_pView || m_pView->m_strMailLink.empty()) return;
    std::wstring const address = m_pView->m_strMailLink;
    if (auto const link = browserhost::ParseMailLink(address))
      ui::OfferMailLink(address, link->recipients, link->subject);
    if (m_pView) m_pView->m_strMailLink.clear();
  });
  OnMessage(WM_GAMEWND_RESIZE, [this](WPARAM wParam, LPARAM) -> LRESULT {
    // The main side has placed the frame (it sizes the embedding); the frame shows itself if hidden.
    if (!m_hFrameWnd) return 0;
    if (!IsWindowVisible()) ShowWindow(SW_SHOW);
    // The title strip is back: the page's full screen, if it had one, ends with the window's.
    if (wParam == 0 && m_pView && m_pView->IsPageFullScreen()) m_pView->LeavePageFullScreen();
    if ((wParam != 0) != m_bMainFullScreen) {
      m_bMainFullScreen = wParam != 0;
      SetTimer(kTimerFullScreenState, kFullScreenStateDelayMs);
    }
    FollowMainFullScreen();
    return 0;
  });
  OnMessage(WM_TIMER, [this](WPARAM id, LPARAM) -> LRESULT {
    if (id == kTimerFullScreenState) ShowFullScreenState();
    if (id == kTimerReloadAfterEnd) {
      KillTimer(kTimerReloadAfterEnd);
      Reload();
      m_notice.Show(L"游戏页面意外结束，已重新加载", GetClientRect());
    }
    return 0;
  });
  OnMessage(WM_GAMEWND_CAMEBACK, [this](WPARAM, LPARAM) -> LRESULT {
    m_notice.Show(L"游戏窗口意外结束，已重新打开", GetClientRect());
    return 0;
  });
  OnCommand(IDC_BTN_RELOAD, [this] { Reload(); });
  // A click on the stopped page gives it the keyboard, so that F5 reaches the frame.
  OnMessage(WM_LBUTTONDOWN, [this](WPARAM, LPARAM) -> LRESULT {
    if (m_stopped.IsShown()) SetFocus();
    return Default();
  });
  OnCommand(IDC_BTN_SERVER_LIST, [this] {
    if (m_hFrameWnd) platform::PostMessage(m_hFrameWnd, WM_GAMEWND_RESELECT);
  });
  OnMessage(WM_GAMEWND_HIDDEN, [this](WPARAM wParam, LPARAM) -> LRESULT {
    if (m_pView) m_pView->SetHidden(wParam != 0);
    return 0;
  });
  OnMessage(WM_GAMEWND_MUTED, [this](WPARAM wParam, LPARAM) -> LRESULT {
    if (m_pView) m_pView->SetPlayerMuted(wParam != 0);
    return 0;
  });
  OnMessage(WM_GAMEWND_ZOOM, [this](WPARAM percent, LPARAM) -> LRESULT {
    if (config::ParseZoomPercent(std::to_wstring(percent)) && int(percent) != m_nZoom) SetZoom(int(percent));
    return 0;
  });
  OnMessage(WM_GAMEWND_SCREENSHOT, [this](WPARAM, LPARAM) -> LRESULT {
    TakeScreenshot();
    return 0;
  });
  OnMessage(WM_GAMEWND_REFRESH, [this](WPARAM, LPARAM) -> LRESULT {
    Reload();
    return 0;
  });
  OnMessage(WM_SIZE, [this](WPARAM, LPARAM) -> LRESULT {
    Default();
    // The stopped page keeps the view out of sight until the game loads again.
    if (m_stopped.IsShown())
      m_stopped.MoveTo(GetClientRect());
    else if (m_pView)
      m_pView->MoveWindow(GetClientRect());
    FollowMainFullScreen();
    return 0;
  });
  OnMessage(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
    m_pView.reset();
    PostQuitMessage(0);
    return 0;
  });
}

CGameWndDlg::~CGameWndDlg() = default;

bool CGameWndDlg::OnInitDialog() {
  if (m_hFrameWnd) {
    m_pView = std::make_unique<CMyHtmlView>();
    m_pView->Create(this);
    // The page's full screen is the main window's: the page is given the whole monitor.
    m_pView->m_onPageFullScreen = [main = m_hFrameWnd](bool fullScreen) {
      OutputDebugString(fullScreen ? L"game page: full screen entered" : L"game page: full screen left");
      platform::PostMessage(main, WM_GAMEWND_PAGEFULLSCREEN, fullScreen ? 1 : 0);
    };
    m_pView->m_onPageEnded = [this](browserhost::PageEnd) { OnPageEnded(); };
    // Told in the game's window, where the player looks, once the game shows.
    m_pView->m_onFirstDocument = [this] {
      if (std::wstring const notice = TakeSandboxNotice(config::GetDataFolder()); !notice.empty())
        m_notice.Show(notice, GetClientRect());
    };
    // The zoom belongs to the view and stays through every load.
    SetZoom(config::ReadZoomPercent());
    m_pView->Navigate2(m_strUrl);
    m_pView->MoveWindow(GetClientRect());
    (void)m_notice.Create(this, IDC_NOTICE);
    (void)m_stopped.Create(this, IDC_BTN_RELOAD, IDC_BTN_SERVER_LIST);
    platform::SendMessage(m_hFrameWnd, WM_GAMEWND_CREATED, GetSafeHwnd(), 0);
  }
  std::thread(WatchFrameThread, this).detach();
  return true;
}

void CGameWndDlg::WatchFrameThread(CGameWndDlg* frame) {
  using namespace std::chrono_literals;
  // Window ids come back quickly: the main window is the one its process made, not a later namesake.
  HWND const main = frame->m_hFrameWnd;
  pid_t const owner = GetWindowProcess(main);
  while (IsWindow(main) && (owner == 0 || GetWindowProcess(main) == owner)) std::this_thread::sleep_for(1000ms);
  frame->PostMessage(WM_CLOSE);
  std::this_thread::sleep_for(1000ms);
  ExitProcess(0);
}

// The frame's own full-screen state follows the main window's once the frame has the size that goes with
// it and the page has had a moment to take it, or later where no such size comes (another monitor than the
// first): WebKit tells the page that it is full screen, or no longer, when its window says so, and so the
// page learns it after its new size, as in a browser window.
void CGameWndDlg::FollowMainFullScreen() {
  Rect const frame = GetWindowRect(), screen = GetScreenRect();
  bool const coversScreen = frame.Width() == screen.Width() && frame.Height() == screen.Height();
  if (coversScreen == m_bMainFullScreen && m_bShownFullScreen != m_bMainFullScreen)
    SetTimer(kTimerFullScreenState, kPageTakesSizeMs);
}

void CGameWndDlg::ShowFullScreenState() {
  KillTimer(kTimerFullScreenState);
  if (m_bShownFullScreen == m_bMainFullScreen) return;
  m_bShownFullScreen = m_bMainFullScreen;
  SetFullScreen(m_bShownFullScreen);
}

void CGameWndDlg::Reload() {
  if (!m_pView) return;
  if (m_stopped.IsShown()) {
    // The player asked for the game again: earlier ends no longer count.
    m_stopped.Hide();
    m_pageBudget.Reset();
    m_pView->MoveWindow(GetClientRect());
  }
  m_pView->Navigate2(m_strUrl);
}

// A page whose process ended shows its last picture, frozen, and answers nothing: it loads again at once,
// with the same address and login (the cookies are the network process's, which lives on). A page that
// ends its process again and again is not loaded a further time: the stopped page says so and offers the
// game again or the server list; F5 still loads it.
void CGameWndDlg::OnPageEnded() {
  if (m_pageBudget.Spend()) {
    OutputDebugString(L"game page: loading the game again");
    SetTimer(kTimerReloadAfterEnd, 0);
    return;
  }
  OutputDebugString(L"game page: ended " + browserhost::RestartBudget::LimitText() + L", not loaded again");
  if (m_pView) m_pView->MoveWindow({});
  SetFocus();  // the view had it
  m_stopped.Show(GetClientRect(), L"游戏页面多次意外结束",
                 L"它在两分钟内已结束三次，不再自动重新加载。可以重新加载，或回到服务器列表。");
}

void CGameWndDlg::OnPaint(cairo_t* cr) { m_stopped.Paint(cr); }

// The view's pre-translation runs first, as the focus is in the view: the page has every key before the
// frame's rules, which then see only the keys that the page left alone. A page whose process ended, or
// hangs, is not offered the key, so F5 reloads it all the same.
bool CGameWndDlg::PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && m_pView && m_pView->PreTranslateMessage(message, wParam, lParam)) return true;
  if (message == WM_KEYDOWN && (wParam == VK_ESCAPE || wParam == VK_RETURN)) return false;
  if (message == WM_KEYDOWN && wParam == VK_F5) {
    Reload();
    return true;
  }
  if (message == WM_KEYDOWN && ZoomKey(wParam)) return true;
  return CDialog::PreTranslateMessage(message, wParam, lParam);
}

bool CGameWndDlg::ZoomKey(WPARAM key) {
  constexpr WPARAM kEquals = 0xBB, kMinus = 0xBD, kNumAdd = 0x6B, kNumSubtract = 0x6D, kZero = 0x30, kNumZero = 0x60;
  if (!(GetAsyncKeyState(VK_CONTROL) & 0x8000) || (GetAsyncKeyState(VK_MENU) & 0x8000)) return false;
  int percent = 0;
  if (key == kEquals || key == kNumAdd) percent = config::ZoomStepIn(m_nZoom);
  else if (key == kMinus || key == kNumSubtract) percent = config::ZoomStepOut(m_nZoom);
  else if (key == kZero || key == kNumZero) percent = config::kZoomNone;
  else return false;
  // Written first: once the debug channel names the new zoom, the file holds it.
  if (percent != m_nZoom && !config::WriteZoomPercent(percent))
    OutputDebugString(L"zoom: the settings file was not written");
  if (percent != m_nZoom) SetZoom(percent);
  return true;
}

void CGameWndDlg::SetZoom(int percent) {
  if (!m_pView || !m_pView->SetZoomPercent(percent)) return;
  m_nZoom = percent;
  OutputDebugString(FormatText(L"zoom: %d%%", percent));
  if (m_hFrameWnd) platform::PostMessage(m_hFrameWnd, WM_GAMEWND_ZOOMED, WPARAM(percent));
}

// A picture of the page as it is now; the notice comes once the file is written. The view may be gone by
// then (the frame closing), the notice bar too: the frame's own life decides.
void CGameWndDlg::TakeScreenshot() {
  if (!m_pView || m_stopped.IsShown() || !IsWindowVisible()) {
    OutputDebugString(L"screenshot: no game page on show");
    return;
  }
  std::weak_ptr<int> const alive = m_pAlive;
  if (!SaveScreenshot(*m_pView, [this, alive](std::wstring const& notice) {
        if (alive.lock()) m_notice.Show(notice, GetClientRect());
      }))
    OutputDebugString(L"screenshot: no game page on show");
}

}  // namespace gameframe
