#pragma once
// What the window backend needs from the cross-process messages.
#include "platform/WinTypes.h"

namespace platform::x11 {

// Starts turning ClientMessages into window messages; called once when the window system starts.
void InstallMessageFilter();
// Names this process as the owner of one of its X windows (checked by GetWindowProcess).
void MarkWindowOwner(HWND window);

}  // namespace platform::x11
