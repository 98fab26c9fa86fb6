#pragma once
// Keeps the game frame's process running for the main window: starts it, notices when it ends without the
// main window having closed it (a crash, a kill, the system's out-of-memory killer), and starts a new one
// on the same place and game address at once, unless it ended RestartBudget::kEnds times within
// RestartBudget::kWindow; then the main window shows what stopped and lets the player choose.
#include <functional>
#include <memory>
#include <string>

#include "browserhost/RestartBudget.h"
#include "platform/WinTypes.h"

namespace mainwnd {

class GameFrameKeeper {
 public:
  // Called on the user-interface thread when the frame ended by itself: `startedAgain` says whether a new
  // one is on its way (it reports itself with WM_GAMEWND_CREATED as the first did).
  using EndHandler = std::function<void(bool startedAgain)>;

  explicit GameFrameKeeper(EndHandler onEnd) : m_onEnd(std::move(onEnd)) {}
  GameFrameKeeper(GameFrameKeeper const&) = delete;
  GameFrameKeeper& operator=(GameFrameKeeper const&) = delete;

  // Starts the frame on `socket` (from a short-lived worker: the window never waits for it).
  void Start(platform::HWND socket, std::wstring gameUrl);
  // The player asked for the game again: a new frame, and earlier ends no longer count.
  void StartAgain();
  // The main window is closing the frame: its end is no news from now on.
  void ExpectEnd() { m_bClosing = true; }

 private:
  void Launch();
  void OnExit(int status);

  EndHandler m_onEnd;
  platform::HWND m_hSocket = 0;
  std::wstring m_strGameUrl;
  browserhost::RestartBudget m_budget;
  bool m_bClosing = false;
  // The process's exit may be reported after the keeper is gone (the main window ended first).
  std::shared_ptr<GameFrameKeeper*> m_pSelf = std::make_shared<GameFrameKeeper*>(this);
};

}  // namespace mainwnd
