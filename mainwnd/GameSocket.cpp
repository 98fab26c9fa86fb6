/*
 * Passes the frame's four messages to the parent with SendMessage and returns its answer; other
 * messages, and these four when there is no parent, get the default handling.
 */
#include "mainwnd/GameSocket.h"

#include "gameframe/FrameMessages.h"

namespace mainwnd {

platform::LRESULT CGameSocket::WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  bool const fromFrame = message == gameframe::WM_GAMEWND_CREATED || message == gameframe::WM_GAMEWND_PAGEFULLSCREEN ||
                         message == gameframe::WM_GAMEWND_RESELECT || message == gameframe::WM_GAMEWND_ZOOMED;
  if (fromFrame && GetParent()) return GetParent()->SendMessage(message, wParam, lParam);
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace mainwnd
