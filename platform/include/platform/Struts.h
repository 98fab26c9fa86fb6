#pragma once
// Space that panels and docks reserve at the edges of the screen (a window's _NET_WM_STRUT_PARTIAL or
// _NET_WM_STRUT), and the part of a monitor that they leave free: the work area where the desktop names
// none itself.
#include <vector>

#include "platform/WinTypes.h"

namespace platform {

// Widths measured from the screen's edges; each edge's range runs from start to end, both included.
struct Strut {
  int left = 0, right = 0, top = 0, bottom = 0;
  int leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
  int topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;
};

// A strut along the whole length of each edge (the older _NET_WM_STRUT).
Strut FullLengthStrut(int left, int right, int top, int bottom, int screenWidth, int screenHeight);

// The monitor less every strut that reaches into it; the whole monitor when the struts would leave
// nothing of it.
Rect WorkAreaFromStruts(Rect monitor, int screenWidth, int screenHeight, std::vector<Strut> const& struts);

}  // namespace platform
