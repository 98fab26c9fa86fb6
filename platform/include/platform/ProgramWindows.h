#pragma once
// The main windows of every running copy of the program on this display, for the same user: each copy
// marks its main window, and any copy (or a short-lived start of the program) finds them all, asks whether
// they are on screen, and hears when one of them goes.
#include <functional>
#include <vector>

#include "platform/WinTypes.h"

namespace platform {

// Marks one of this process's top-level windows as a main window of the program.
void MarkProgramWindow(HWND window);

// Every marked window on the display whose owner process runs as this user, this process's included, in
// the order the X server stacks them; empty without a display.
std::vector<HWND> FindProgramWindows();

// Whether the window is mapped (on screen or minimised, not hidden); false for a window that is gone.
bool IsWindowMapped(HWND window);

// Calls `gone` once on the user-interface thread when the window is destroyed (or at once when it is gone
// already). The X server tells; nothing is polled.
void WatchWindowEnd(HWND window, std::function<void()> gone);

}  // namespace platform
