/*
 * Tests WorkAreaFromStruts, which takes one monitor's rectangle, the screen's size and the panels'
 * struts, and returns the part of that monitor left for windows. Rect reads as left, top, right
 * and bottom, with right and bottom exclusive. TopPanel and BottomPanel build struts that span an
 * x range. FullLengthStrut takes left, right, top and bottom thicknesses, then the screen size.
 */
#include <gtest/gtest.h>

#include "platform/Struts.h"

namespace {

using platform::FullLengthStrut;
using platform::Rect;
using platform::Strut;
using platform::WorkAreaFromStruts;

// Two monitors side by side on a 3200 x 1080 screen: 1920 x 1080 at the left, 1280 x 1024 at the right.
constexpr Rect kLeftMonitor{0, 0, 1920, 1080};
constexpr Rect kRightMonitor{1920, 0, 3200, 1024};

// The start and end x are both inclusive, so 0 to 1919 covers the left monitor's 1920 columns.
Strut TopPanel(int height, int startX, int endX) {
  Strut s;
  s.top = height;
  s.topStartX = startX;
  s.topEndX = endX;
  return s;
}

Strut BottomPanel(int height, int startX, int endX) {
  Strut s;
  s.bottom = height;
  s.bottomStartX = startX;
  s.bottomEndX = endX;
  return s;
}

// A 100-high bottom strut reaches up from 1080 to 980, above the right monitor's bottom at 1024,
// so the work area ends at 980. A 40-high one stops at 1040 and leaves the monitor whole. A
// 30-wide right strut gives 3200 - 30 = 3170. Top 600 plus bottom 600 exceeds 1080, so those
// struts are dropped.
TEST(Struts, WorkAreaIsTheMonitorLessThePanelsThatReachIntoIt) {
  struct Case {
    char const* name;
    Rect monitor;
    std::vector<Strut> struts;
    Rect expected;
  } const cases[] = {
      {"no panel: the whole monitor", kLeftMonitor, {}, kLeftMonitor},
      {"a panel at the top of this monitor", kLeftMonitor, {TopPanel(24, 0, 1919)}, {0, 24, 1920, 1080}},
      {"a top panel on the other monitor only", kLeftMonitor, {TopPanel(24, 1920, 3199)}, kLeftMonitor},
      {"a top panel on the other monitor, seen from it",
       kRightMonitor,
       {TopPanel(24, 1920, 3199)},
       {1920, 24, 3200, 1024}},
      // The right monitor is shorter: a bottom strut counts from the screen's bottom edge (1080).
      {"a bottom panel below the shorter monitor",
       kRightMonitor,
       {BottomPanel(100, 1920, 3199)},
       {1920, 0, 3200, 980}},
      {"a thin bottom panel that stays below the shorter monitor",
       kRightMonitor,
       {BottomPanel(40, 1920, 3199)},
       kRightMonitor},
      {"a dock on the left and a panel on the right, full length",
       kLeftMonitor,
       {FullLengthStrut(48, 0, 0, 0, 3200, 1080), FullLengthStrut(0, 30, 0, 0, 3200, 1080)},
       {48, 0, 1920, 1080}},
      {"the right panel seen from the right monitor",
       kRightMonitor,
       {FullLengthStrut(0, 30, 0, 0, 3200, 1080)},
       {1920, 0, 3170, 1024}},
      {"panels on all four sides, the widest counts",
       kLeftMonitor,
       {FullLengthStrut(10, 0, 24, 40, 1920, 1080), FullLengthStrut(50, 0, 30, 0, 1920, 1080)},
       {50, 30, 1920, 1040}},
      {"struts that would leave nothing are ignored",
       kLeftMonitor,
       {FullLengthStrut(0, 0, 600, 600, 1920, 1080)},
       kLeftMonitor},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorkAreaFromStruts(c.monitor, 3200, 1080, c.struts), c.expected);
  }
}

}  // namespace
