#pragma once
// System-wide hotkeys through the desktop portal's GlobalShortcuts interface, for Wayland sessions, where an
// X key grab only sees keys while an X11 window has the focus.
#include "platform/Error.h"
#include "platform/WinTypes.h"

namespace platform::portal {

// True when the session bus has a desktop portal that offers GlobalShortcuts; asked once, the answer is kept.
// `why` (when given) gets the reason when it is false.
bool HasGlobalShortcuts(std::string* why = nullptr);
// Asks the portal for the hotkey. The binding itself is answered later (the desktop may ask the player):
// until then, and when it is refused, the hotkey does nothing; the debug channel says how each one ended.
// Fails at once, leaving nothing registered, when the window has no handle or already holds `id`, the key has
// no name, or this program already holds the combination.
bool Register(HWND window, int id, UINT modifiers, UINT vk, Error* error);
bool Unregister(HWND window, int id);
void DropWindow(HWND window);

}  // namespace platform::portal
