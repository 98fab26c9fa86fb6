// The main window's layouts (normal, maximised on the work area, full screen) and visibility, the
// transitions between them and what triggers them: buttons, hotkeys, mouse and tray.
#include "gameframe/FrameMessages.h"
#include "mainwnd/Diduda_VxDlg.h"
#include "mainwnd/Copies.h"
#include "mainwnd/Hotkeys.h"
#include "platform/Messages.h"
#include "platform/ProgramWindows.h"

namespace mainwnd {

using namespace platform;

namespace {
// The title strip as it is before the first maximise.
constexpr Rect kFixedStrip{0, 0, 1000, gameframe::kTitleBarHeight};
}  // namespace

void CDiduda_VxDlg::InvalidateStrip() {
  Rect strip = GetClientRect();
  strip.bottom = strip.top + gameframe::kTitleBarHeight;
  InvalidateRect(strip);
}

void CDiduda_VxDlg::NotifyGameResize(bool fullScreen) {
  Rect const place = gameframe::PlaceGameFrame(GetClientRect(), fullScreen);
  if (m_gameSocket.IsWindowCreated()) m_gameSocket.MoveWindow(place);
  m_stoppedGame.MoveTo(place);
  if (m_hGameWnd) platform::SendMessage(m_hGameWnd, gameframe::WM_GAMEWND_RESIZE, fullScreen ? 1 : 0);
}

// The work area's origin already says where a panel is docked (top or left pushes it away from 0).
void CDiduda_VxDlg::FitToWorkArea() {
  Rect const work = GetWorkArea();
  SetWindowPos(work.left, work.top, work.Width(), work.Height(), SWP_NOZORDER);
  NotifyGameResize(false);
  InvalidateStrip();
}

void CDiduda_VxDlg::LayoutTitleButtons() {
  int const right = GetClientRect().right;
  for (auto const& entry : kTitleButtons)
    (this->*entry.member).SetWindowPos(right - entry.fromRight, 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void CDiduda_VxDlg::ShowTitleButtons(bool show) {
  for (auto const& entry : kTitleButtons) (this->*entry.member).ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The maximised layout: on the work area, the restore button in place of the maximise button.
void CDiduda_VxDlg::ApplyMaxLayout() {
  SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
  m_bMaxMode = true;
  FitToWorkArea();
  LayoutTitleButtons();
  m_btnMax.ShowWindow(SW_HIDE);
  m_btnRestore.ShowWindow(SW_SHOW);
  InvalidateStrip();
}

// The normal layout: where the window was before it was first maximised, the maximise button shown.
void CDiduda_VxDlg::ApplyNormalLayout() {
  m_bMaxMode = false;
  SendMessage(WM_SYSCOMMAND, SC_RESTORE);
  LayoutTitleButtons();
  NotifyGameResize(false);
  m_btnMax.ShowWindow(SW_SHOW);
  m_btnRestore.ShowWindow(SW_HIDE);
  InvalidateRect(kFixedStrip);
}

void CDiduda_VxDlg::Maximize() {
  m_bMinimizedByButton = 0;
  ApplyMaxLayout();
}

void CDiduda_VxDlg::Restore() {
  m_bMinimizedByButton = 0;
  ApplyNormalLayout();
}

void CDiduda_VxDlg::Minimize() {
  m_bMinimizedByButton = 1;
  SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
}

// The flag is set before the maximise, so the resize that the maximise causes already places the game
// over the whole client area.
void CDiduda_VxDlg::EnterFullScreen(bool keepMinimizedByButton) {
  if (!keepMinimizedByButton) m_bMinimizedByButton = 0;
  m_bFullScreen = true;
  SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
  SetFullScreen(true);
  NotifyGameResize(true);
  ShowTitleButtons(false);
  UpdateWindow();
}

void CDiduda_VxDlg::LeaveFullScreen() {
  m_bFullScreen = false;
  m_bFullScreenForPage = false;  // the resize below ends the page's full screen too
  SetFullScreen(false);
  SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
  m_bMaxMode = true;
  FitToWorkArea();
  LayoutTitleButtons();
  ShowTitleButtons(true);
  m_btnMax.ShowWindow(SW_HIDE);
  m_btnRestore.ShowWindow(SW_SHOW);
}

// The game page took its own full screen (its full-screen button) or left it. The window enters full
// screen as with the full-screen button, so that the page really has the monitor it is told it has, and
// leaves it with the page, unless the player had chosen full screen before the page asked.
void CDiduda_VxDlg::OnPageFullScreen(bool fullScreen) {
  if (fullScreen && !m_bFullScreen) {
    EnterFullScreen(true);
    m_bFullScreenForPage = true;
  } else if (!fullScreen && m_bFullScreenForPage) {
    LeaveFullScreen();
  }
}

void CDiduda_VxDlg::ToggleVisibility() { ShowWindow(IsWindowVisible() ? SW_HIDE : SW_SHOW); }

// The main window is in front, or one of its own pop-ups (such as a message box) is.
bool CDiduda_VxDlg::IsForeground() const {
  HWND const foreground = GetForegroundWindow();
  if (!foreground) return false;
  if (foreground == GetSafeHwnd()) return true;
  CWnd const* window = CWnd::FromHandle(foreground);
  return window && window->GetParent() == this;
}

// The boss key acts on this window as it always has, and every other copy of the program follows: hidden
// with it, or shown with it. The full-screen key belongs to the copy in front, which need not be this one.
void CDiduda_VxDlg::OnHotkey(int id) {
  if (id == HOTKEY_ID_BOSSKEY) {
    if (m_bMinimizedByButton) {
      ShowInLayout();
      SetForegroundWindow();
    } else {
      ToggleVisibility();
    }
    ShareVisibility(GetSafeHwnd(), IsWindowVisible());
  } else if (id == HOTKEY_ID_FULLSCREEN && IsForeground()) {
    if (m_bFullScreen)
      LeaveFullScreen();
    else
      EnterFullScreen(true);
  } else if (id == HOTKEY_ID_FULLSCREEN) {
    HWND const front = GetForegroundWindow();
    for (HWND copy : OtherCopies(GetSafeHwnd()))
      if (copy == front) (void)platform::PostMessage(copy, WM_COPIES_FULLSCREEN);
  } else if (id == HOTKEY_ID_MUTE || id == HOTKEY_ID_SCREENSHOT) {
    OnPlayerKey(id);
  }
}

// The mute and screenshot keys belong to the copy in front; with none in front, to the copy that holds
// the keys, so that one copy alone mutes from any program.
void CDiduda_VxDlg::OnPlayerKey(int id) {
  if (!IsForeground()) {
    HWND const front = GetForegroundWindow();
    for (HWND copy : OtherCopies(GetSafeHwnd()))
      if (copy == front) {
        (void)platform::PostMessage(copy, WM_COPIES_HOTKEY, WPARAM(id));
        return;
      }
  }
  id == HOTKEY_ID_MUTE ? ToggleMute() : TakeScreenshot();
}

// After the minimise button the boss key brings the window back in its layout.
void CDiduda_VxDlg::ShowInLayout() {
  ShowWindow(SW_SHOW);
  m_bMaxMode ? Maximize() : Restore();
}

void CDiduda_VxDlg::OnDoubleClick() { IsZoomed() ? ApplyNormalLayout() : ApplyMaxLayout(); }

}  // namespace mainwnd
