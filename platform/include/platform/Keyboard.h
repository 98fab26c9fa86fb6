#pragma once
// The keyboard as seen while a key message is handled.
#include "platform/WinTypes.h"

namespace platform {

// For VK_CONTROL, VK_SHIFT and VK_MENU: 0x8000 when that modifier is held in the key event being
// handled, else 0 (also outside key handling).
short GetAsyncKeyState(UINT vk);

}  // namespace platform
