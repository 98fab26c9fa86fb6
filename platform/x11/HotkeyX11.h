#pragma once
// The windows' side of the hotkeys: a window that goes drops its registrations.
#include "platform/WinTypes.h"

namespace platform::x11 {

void DropWindowHotkeys(HWND window);

}  // namespace platform::x11
