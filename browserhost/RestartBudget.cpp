#include "browserhost/RestartBudget.h"

namespace browserhost {

bool RestartBudget::Spend(Clock::time_point now) {
  while (!m_ends.empty() && now - m_ends.front() >= kWindow) m_ends.pop_front();
  m_ends.push_back(now);
  return int(m_ends.size()) < kEnds;
}

}  // namespace browserhost
