#include "mainwnd/Copies.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/Messages.h"
#include "platform/ProgramWindows.h"
#include "platform/Window.h"

namespace mainwnd {
namespace {

void PostToAll(std::vector<platform::HWND> const& windows, platform::UINT message, platform::WPARAM wParam) {
  for (platform::HWND window : windows) (void)platform::PostMessage(window, message, wParam, 0);
}

}  // namespace

std::vector<platform::HWND> OtherCopies(platform::HWND self) {
  std::vector<platform::HWND> windows = platform::FindProgramWindows();
  std::erase(windows, self);
  return windows;
}

void ShareVisibility(platform::HWND self, bool shown) {
  PostToAll(OtherCopies(self), WM_COPIES_VISIBILITY, shown ? 1 : 0);
}

void AnnounceHotkeyHolder(platform::HWND self) { PostToAll(OtherCopies(self), WM_COPIES_HOTKEYS, self); }

bool ShowHiddenCopies() {
  if (!platform::IsWindowingReady()) return false;
  std::vector<platform::HWND> windows = platform::FindProgramWindows();
  pid_t const starter = ::getppid();
  std::erase_if(windows, [starter](platform::HWND window) { return platform::GetWindowProcess(window) == starter; });
  if (windows.empty() || std::any_of(windows.begin(), windows.end(), platform::IsWindowMapped)) return false;
  PostToAll(windows, WM_COPIES_VISIBILITY, 1);
  return true;
}

int RunToggle() {
  if (!platform::IsWindowingReady()) {
    std::fputs("diduda-vx: no display to find the running copies on\n", stderr);
    return 1;
  }
  std::vector<platform::HWND> const windows = platform::FindProgramWindows();
  if (windows.empty()) {
    std::fputs("diduda-vx: no copy of the program runs on this display\n", stderr);
    return 1;
  }
  bool const anyShown = std::any_of(windows.begin(), windows.end(), platform::IsWindowMapped);
  PostToAll(windows, WM_COPIES_VISIBILITY, anyShown ? 0 : 1);
  return 0;
}

}  // namespace mainwnd
