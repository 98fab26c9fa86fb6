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

}  // namespace mainwnd
