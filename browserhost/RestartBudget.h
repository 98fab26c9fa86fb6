#pragma once
// How often something that ended by itself (a page's process, the game frame's) is started again: not once
// it has ended kEnds times within kWindow, so a page that kills its process at every load does not loop.
#include <chrono>
#include <deque>
#include <string>

namespace browserhost {

class RestartBudget {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kEnds = 3;
  static constexpr std::chrono::seconds kWindow{120};

  // Counts an end at `now`; true when a new start is still allowed.
  [[nodiscard]] bool Spend(Clock::time_point now = Clock::now());
  // The player asked for a new start: earlier ends no longer count.
  void Reset() { m_ends.clear(); }
  // Ends counted within the window before the latest one.
  int Ends() const { return int(m_ends.size()); }
  // For the debug channel: "3 times within 120 seconds".
  static std::wstring LimitText();

 private:
  std::deque<Clock::time_point> m_ends;
};

}  // namespace browserhost
