#include "gameframe/GameFrameRole.h"

#include <cstdio>

#include "gameframe/GameWndDlg.h"
#include "platform/Window.h"

namespace gameframe {

bool StartGameFrame(std::int32_t frameWnd, std::wstring const& gameUrl) {
  if (!platform::IsWindowingReady()) {
    std::fputs("diduda-vx: no display to show the game on\n", stderr);
    return false;
  }
  // The frame lives until its window closes and the process ends.
  static CGameWndDlg* frame = nullptr;
  frame = new CGameWndDlg(platform::HWND(std::uint32_t(frameWnd)), gameUrl);
  if (!frame->CreateEmbeddedDialog(CGameWndDlg::IDD, platform::HWND(std::uint32_t(frameWnd)))) return false;
  frame->ShowWindow(platform::SW_SHOW);
  return true;
}

}  // namespace gameframe
