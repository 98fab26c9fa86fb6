#include "mainwnd/GameSocket.h"

#include "gameframe/FrameMessages.h"

namespace mainwnd {

platform::LRESULT CGameSocket::WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (message == gameframe::WM_GAMEWND_CREATED && GetParent()) return GetParent()->SendMessage(message, wParam, lParam);
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace mainwnd
