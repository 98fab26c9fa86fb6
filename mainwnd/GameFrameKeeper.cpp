/*
 * Starts the game frame's process on detached workers and handles its ends. Each launch passes a
 * callback that reaches the keeper only through a weak pointer. An end the window did not expect
 * spends the restart budget, starts a new process if the budget allows, and tells the owner either
 * way.
 */
#include "mainwnd/GameFrameKeeper.h"

#include <thread>

#include "gameframe/GameFrameProcess.h"
#include "platform/Debug.h"
#include "platform/Process.h"

namespace mainwnd {

void GameFrameKeeper::Start(platform::HWND socket, std::wstring gameUrl) {
  m_hSocket = socket;
  m_strGameUrl = std::move(gameUrl);
  Launch();
}

void GameFrameKeeper::StartAgain() {
  m_budget.Reset();
  platform::OutputDebugString(L"game frame: started again at the player's request");
  Launch();
}

void GameFrameKeeper::Launch() {
  // The callback locks this when the process ends: once the keeper and its shared pointer are
  // gone, the lock fails and the end is ignored.
  std::weak_ptr<GameFrameKeeper*> const self = m_pSelf;
  auto onExit = [self](int status) {
    if (auto const keeper = self.lock()) (*keeper)->OnExit(status);
  };
  std::thread(gameframe::StartGameFrameProcess, m_hSocket, m_strGameUrl, std::move(onExit)).detach();
}

void GameFrameKeeper::OnExit(int status) {
  // An end after ExpectEnd comes from the window's own closing: nothing is restarted and the owner
  // hears nothing.
  if (m_bClosing) return;
  platform::OutputDebugString(L"game frame: its process " + platform::DescribeExitStatus(status));
  bool const again = m_budget.Spend();
  if (again) {
    platform::OutputDebugString(L"game frame: starting a new one");
    Launch();
  } else {
    platform::OutputDebugString(L"game frame: ended " + browserhost::RestartBudget::LimitText() +
                                L", not started again");
  }
  if (m_onEnd) m_onEnd(again);
}

}  // namespace mainwnd
