#pragma once
// Hotkeys as X key grabs (the contract of platform/Hotkey.h), and the windows' side: a window that goes drops
// its registrations.
#include "platform/Error.h"
#include "platform/WinTypes.h"

namespace platform {
class CWnd;
}

namespace platform::x11 {

[[nodiscard]] bool GrabHotKey(CWnd* window, int id, UINT modifiers, UINT vk, Error* error);
bool UngrabHotKey(CWnd* window, int id);

void DropWindowHotkeys(HWND window);

}  // namespace platform::x11
