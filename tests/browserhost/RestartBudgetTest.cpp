// How often something that ended by itself is started again: a third end within the window stops it, ends
// that left the window no longer count, and the player's own start forgets them all.
#include <gtest/gtest.h>

#include "browserhost/RestartBudget.h"

namespace {

using browserhost::RestartBudget;
using namespace std::chrono_literals;

TEST(RestartBudget, AThirdEndWithinTheWindowStopsTheRestarts) {
  struct Case {
    char const* name;
    std::initializer_list<std::chrono::seconds> endsAt;
    bool lastAllowed;
  };
  Case const cases[] = {
      {"first end", {0s}, true},
      {"second end", {0s, 10s}, true},
      {"third end within two minutes", {0s, 10s, 119s}, false},
      {"third end once the first left the window", {0s, 10s, 120s}, true},
      {"ends spread out never stop it", {0s, 100s, 200s, 300s, 400s}, true},
      {"a burst after a quiet hour", {0s, 3600s, 3601s, 3602s}, false},
  };
  auto const start = RestartBudget::Clock::time_point{} + 1000h;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    RestartBudget budget;
    bool allowed = false;
    for (auto const at : c.endsAt) allowed = budget.Spend(start + at);
    EXPECT_EQ(allowed, c.lastAllowed);
  }
}

TEST(RestartBudget, ThePlayersStartForgetsEarlierEnds) {
  RestartBudget budget;
  auto const now = RestartBudget::Clock::now();
  EXPECT_TRUE(budget.Spend(now));
  EXPECT_TRUE(budget.Spend(now + 1s));
  EXPECT_FALSE(budget.Spend(now + 2s));
  budget.Reset();
  EXPECT_TRUE(budget.Spend(now + 3s));
  EXPECT_TRUE(budget.Spend(now + 4s));
  EXPECT_FALSE(budget.Spend(now + 5s));
}

}  // namespace
