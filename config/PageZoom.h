#pragma once
// The game page's zoom steps, in percent: Ctrl+= and Ctrl+- move to the next step up or down.
#include <array>

namespace config {

inline constexpr std::array<int, 13> kZoomSteps{50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
inline constexpr int kZoomNone = 100;

// The next step above `percent` (which need not be a step), or the largest step.
int ZoomStepIn(int percent);
// The next step below `percent`, or the smallest step.
int ZoomStepOut(int percent);

}  // namespace config
