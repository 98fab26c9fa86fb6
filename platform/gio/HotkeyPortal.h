#pragma once
// System-wide hotkeys through the desktop portal's GlobalShortcuts interface, for Wayland sessions, where an
// X key grab only sees keys while an X11 window has the focus.
#include <string>

#include "platform/Error.h"
#include "platform/WinTypes.h"

namespace platform::portal {

// True when the session bus has a desktop portal that offers GlobalShortcuts; asked once, the answer is kept.
// `why` (when given) gets the reason when it is false.
bool HasGlobalShortcuts(std::string* why = nullptr);
// The other way for a hotkey that the portal did not bind: `grab` takes the key as an X key grab and says so
// (false when it cannot), `release` lets that grab go again.
struct Fallback {
  bool (*grab)(HWND window, int id, UINT modifiers, UINT vk, std::string const& why);
  void (*release)(HWND window, int id);
};
// Asks the portal for the hotkey. The binding itself is answered later (the desktop may ask the player).
// Whatever the portal does not bind, short of the player declining it, goes to `fallback`: an answer without
// the hotkey, a portal that ended the request or failed, and one that has not answered within 5 s (a late
// binding then takes the hotkey back from the fallback). The debug channel says how each one ended.
// Fails at once, leaving nothing registered, when the window has no handle or already holds `id`, the key has
// no name, or this program already holds the combination.
bool Register(HWND window, int id, UINT modifiers, UINT vk, Fallback fallback, Error* error);
bool Unregister(HWND window, int id);
void DropWindow(HWND window);

}  // namespace platform::portal
