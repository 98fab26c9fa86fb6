#include "mainwnd/Copies.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "mainwnd/Diduda_VxDlg.h"
#include "mainwnd/Hotkeys.h"
#include "platform/Messages.h"
#include "platform/ProgramWindows.h"
#include "platform/Window.h"

namespace mainwnd {

using platform::HWND;
using platform::LPARAM;
using platform::LRESULT;
using platform::SW_HIDE;
using platform::SW_SHOW;
using platform::WPARAM;

namespace {

void PostToAll(std::vector<platform::HWND> const& windows, platform::UINT message, platform::WPARAM wParam) {
  for (platform::HWND window : windows) (void)platform::PostMessage(window, message, wParam, 0);
}

}  // namespace

std::vector<platform::HWND> OtherCopies(platform::HWND self) {
  std::vector<platform::HWND> windows;
  for (platform::ProgramWindow const& copy : platform::FindProgramWindows())
    if (copy.window != self) windows.push_back(copy.window);
  return windows;
}

void ShareVisibility(platform::HWND self, bool shown) {
  PostToAll(OtherCopies(self), WM_COPIES_VISIBILITY, shown ? 1 : 0);
}

void AnnounceHotkeyHolder(platform::HWND self) { PostToAll(OtherCopies(self), WM_COPIES_HOTKEYS, self); }

bool IsOtherCopy(platform::HWND self, platform::HWND window) {
  std::vector<platform::HWND> const others = OtherCopies(self);
  return std::find(others.begin(), others.end(), window) != others.end();
}

bool ShowHiddenCopies() {
  if (!platform::IsWindowingReady()) return false;
  std::vector<platform::HWND> windows;
  pid_t const starter = ::getppid();
  for (platform::ProgramWindow const& copy : platform::FindProgramWindows())
    if (copy.process != starter) windows.push_back(copy.window);
  if (windows.empty() || std::any_of(windows.begin(), windows.end(), platform::IsWindowMapped)) return false;
  PostToAll(windows, WM_COPIES_VISIBILITY, 1);
  return true;
}

int RunToggle() {
  if (!platform::IsWindowingReady()) {
    std::fputs("diduda-vx: no display to find the running copies on\n", stderr);
    return 1;
  }
  std::vector<platform::HWND> windows;
  for (platform::ProgramWindow const& copy : platform::FindProgramWindows()) windows.push_back(copy.window);
  if (windows.empty()) {
    std::fputs("diduda-vx: no copy of the program runs on this display\n", stderr);
    return 1;
  }
  bool const anyShown = std::any_of(windows.begin(), windows.end(), platform::IsWindowMapped);
  PostToAll(windows, WM_COPIES_VISIBILITY, anyShown ? 0 : 1);
  return 0;
}

// The main window's side: the tray's 隐藏/显示 for all, another copy's boss key followed, the hotkeys taken
// over from a copy that ends.

void CDiduda_VxDlg::ToggleVisibilityForAll() {
  ToggleVisibility();
  ShareVisibility(GetSafeHwnd(), IsWindowVisible());
}

LRESULT CDiduda_VxDlg::OnCopiesVisibility(WPARAM shown, LPARAM) {
  FollowOtherCopy(shown != 0);
  return 0;
}

LRESULT CDiduda_VxDlg::OnCopiesHotkeyHolder(WPARAM holder, LPARAM) {
  if (m_bHotkeysElsewhere && IsOtherCopy(GetSafeHwnd(), HWND(holder))) WatchHotkeyHolder(HWND(holder));
  return 0;
}

LRESULT CDiduda_VxDlg::OnCopiesHotkey(WPARAM id, LPARAM) {
  if (id == WPARAM(HOTKEY_ID_MUTE)) ToggleMute();
  if (id == WPARAM(HOTKEY_ID_SCREENSHOT)) TakeScreenshot();
  return 0;
}

LRESULT CDiduda_VxDlg::OnCopiesFullScreen(WPARAM, LPARAM) {
  m_bFullScreen ? LeaveFullScreen() : EnterFullScreen(true);
  return 0;
}

// Another copy's boss key: this window takes the same visibility, coming back as the boss key brings it.
void CDiduda_VxDlg::FollowOtherCopy(bool shown) {
  if (!shown) {
    if (IsWindowVisible()) ShowWindow(SW_HIDE);
    return;
  }
  if (m_bMinimizedByButton) {
    ShowInLayout();
  } else if (!IsWindowVisible()) {
    ShowWindow(SW_SHOW);
  }
}

// One copy at a time holds the hotkeys (the X server gives a key to one grab). A copy that finds them held
// by another copy waits for that copy's end, or for a copy that says it took them, and tries again; the
// keys go on working for every copy through the holder (OnHotkey).
void CDiduda_VxDlg::TakeHotkeys() {
  std::vector<ConfiguredHotkey> const tried = RegisterConfiguredHotkeys(this);
  // The player's keys go with the others; without them (another program holds one) the copy still leads.
  (void)RegisterPlayerHotkeys(this);
  bool const missing = std::any_of(tried.begin(), tried.end(), [](auto const& hotkey) { return !hotkey.registered; });
  std::vector<HWND> const others = OtherCopies(GetSafeHwnd());
  m_bHotkeysElsewhere = missing && !others.empty();
  if (!missing && !tried.empty()) AnnounceHotkeyHolder(GetSafeHwnd());
  if (m_bHotkeysElsewhere)
    for (HWND other : others) WatchHotkeyHolder(other);
}

void CDiduda_VxDlg::WatchHotkeyHolder(HWND holder) {
  std::uint64_t const serial = m_nWatchSerial;
  std::weak_ptr<int> const alive = m_pAlive;
  platform::WatchWindowEnd(holder, [this, serial, alive] {
    // This window may have gone since (the watch outlives it), and a retry since starts watches of its own.
    if (alive.lock() && serial == m_nWatchSerial && m_bHotkeysElsewhere) {
      ++m_nWatchSerial;
      TakeHotkeys();
    }
  });
}

}  // namespace mainwnd
