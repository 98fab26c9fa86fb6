/*
 * Keeps the times of recent ends, oldest first. Spend drops any end older than kWindow, so the
 * third end within 120 s returns false.
 */
#include "browserhost/RestartBudget.h"

namespace browserhost {

bool RestartBudget::Spend(Clock::time_point now) {
  while (!m_ends.empty() && now - m_ends.front() >= kWindow) m_ends.pop_front();
  m_ends.push_back(now);
  return int(m_ends.size()) < kEnds;
}

std::wstring RestartBudget::LimitText() {
  return std::to_wstring(kEnds) + L" times within " + std::to_wstring(kWindow.count()) + L" seconds";
}

}  // namespace browserhost
