#pragma once
// The keyboard as seen while a key message is handled.
#include "platform/Error.h"
#include "platform/WinTypes.h"

namespace platform {

// For VK_CONTROL, VK_SHIFT and VK_MENU: 0x8000 when that modifier is held in the key event being
// handled, else 0 (also outside key handling).
short GetAsyncKeyState(UINT vk);

class CWnd;

// Every key press of the session goes to `window`, the hotkeys of every program included, until
// ReleaseKeyboard: for a window that asks the player to press a key. Fails when another program holds the
// whole keyboard, or the window has no X window. On a Wayland session only the keys meant for X11 programs
// come: the desktop's own shortcuts stay the desktop's.
[[nodiscard]] bool CaptureKeyboard(CWnd* window, Error* error = nullptr);
void ReleaseKeyboard();

}  // namespace platform
