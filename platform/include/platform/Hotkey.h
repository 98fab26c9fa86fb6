#pragma once
// System-wide hotkeys: a key combination that reaches one window whichever program has the keyboard focus.
// Each press posts WM_HOTKEY to the window with wParam = the id and lParam = MakeLParam(modifiers, vk).
// Registrations belong to the user-interface thread and end with their window.
#include "platform/Error.h"
#include "platform/WinTypes.h"

namespace platform {

class CWnd;

// `modifiers` is a set of MOD_ALT, MOD_CONTROL, MOD_SHIFT and MOD_WIN. Fails, leaving nothing registered,
// when the window has no handle, the window already holds `id`, `vk` has no key on the keyboard, or the
// combination is already held by this program or by another one.
[[nodiscard]] bool RegisterHotKey(CWnd* window, int id, UINT modifiers, UINT vk, Error* error = nullptr);
// Drops the window's registration of `id`; false when it had none.
bool UnregisterHotKey(CWnd* window, int id);
// Whether the combination is free to become a hotkey: taken as an X key grab for a moment and let go again.
// False, with the reason, when another program or this one holds it, or when the key cannot be grabbed. On a
// Wayland session this sees the X11 programs only: the desktop's own shortcuts are not asked, as asking the
// portal could put a question to the player.
[[nodiscard]] bool IsHotKeyFree(CWnd* window, UINT modifiers, UINT vk, Error* error = nullptr);

}  // namespace platform
