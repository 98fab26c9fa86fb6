/*
 * Computes a monitor's work area from the space that docked panels reserve at the screen's edges.
 * Each Strut gives a thickness per edge, measured from the whole screen's edge, plus the span
 * along that edge it covers. Bottom and right thicknesses are turned into coordinates by
 * subtracting them from the screen size.
 */
#include "platform/Struts.h"

#include <algorithm>

namespace platform {
namespace {

// Whether the range [start, end] (end included) meets [low, high) (high excluded).
bool Meets(int start, int end, int low, int high) {
  // A strut spanning x 0..1919 and a monitor [1920, 3840) give 0 < 3840 but 1919 >= 1920 fails, so
  // a panel on the left monitor leaves the right one alone.
  return start < high && end >= low;
}

}  // namespace

Strut FullLengthStrut(int left, int right, int top, int bottom, int screenWidth, int screenHeight) {
  // Each span runs from 0 to the last pixel, so the strut covers every monitor along its edge.
  return {left, right,           top, bottom,         0, screenHeight - 1, 0, screenHeight - 1,
          0,    screenWidth - 1, 0,   screenWidth - 1};
}

Rect WorkAreaFromStruts(Rect monitor, int screenWidth, int screenHeight, std::vector<Strut> const& struts) {
  Rect area = monitor;
  for (Strut const& s : struts) {
    if (s.top > monitor.top && Meets(s.topStartX, s.topEndX, monitor.left, monitor.right))
      area.top = std::max(area.top, s.top);
    // A bottom strut of 40 on a 1080-high screen puts the edge at 1040, which trims only a monitor
    // whose bottom lies below 1040.
    if (s.bottom > 0 && screenHeight - s.bottom < monitor.bottom &&
        Meets(s.bottomStartX, s.bottomEndX, monitor.left, monitor.right))
      area.bottom = std::min(area.bottom, screenHeight - s.bottom);
    if (s.left > monitor.left && Meets(s.leftStartY, s.leftEndY, monitor.top, monitor.bottom))
      area.left = std::max(area.left, s.left);
    if (s.right > 0 && screenWidth - s.right < monitor.right &&
        Meets(s.rightStartY, s.rightEndY, monitor.top, monitor.bottom))
      area.right = std::min(area.right, screenWidth - s.right);
  }
  // If the struts leave nothing, the whole monitor is used rather than an empty area.
  return area.IsEmpty() ? monitor : area;
}

}  // namespace platform
