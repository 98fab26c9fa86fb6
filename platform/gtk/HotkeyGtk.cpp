// Which way a hotkey is bound. On an X11 session, a key grab on the X server sees every key press. On a
// Wayland session the program is an X11 client of XWayland, whose grabs see keys only while an X11 window
// has the focus, so the desktop portal's GlobalShortcuts binds them where it is offered; where it is not,
// the X grab is still the best there is, and so it is for every hotkey that the portal does not bind (short
// of the player declining it): such keys at least work while a window of ours has the focus. The debug
// channel says which way each hotkey went on such a session.
#include <cstdlib>
#include <string>

#include "../gio/HotkeyPortal.h"
#include "../x11/HotkeyX11.h"
#include "../internal/UiThread.h"
#include "platform/Debug.h"
#include "platform/Hotkey.h"
#include "platform/Text.h"
#include "platform/Window.h"

namespace platform {
namespace {

bool IsWaylandSession() {
  char const* display = std::getenv("WAYLAND_DISPLAY");
  char const* type = std::getenv("XDG_SESSION_TYPE");
  return (display && *display) || (type && std::string(type) == "wayland");
}

void SayGrabbed(int id, std::string const& why) {
  OutputDebugString(
      FromUtf8("hotkey " + std::to_string(id) +
               " bound as an X key grab, which sees keys only while an X11 window has the focus: " + why));
}

// The portal's fallback: the X grab, for a hotkey the portal did not bind.
bool GrabInstead(HWND window, int id, UINT modifiers, UINT vk, std::string const& why) {
  Error error;
  if (!x11::GrabHotKey(CWnd::FromHandle(window), id, modifiers, vk, &error)) {
    OutputDebugString(FromUtf8("hotkey " + std::to_string(id) + " not grabbed either: " + error.message));
    return false;
  }
  SayGrabbed(id, why);
  return true;
}

void LetGrabGo(HWND window, int id) {
  x11::UngrabHotKey(CWnd::FromHandle(window), id);
}

}  // namespace

bool RegisterHotKey(CWnd* window, int id, UINT modifiers, UINT vk, Error* error) {
  if (!IsWaylandSession()) return x11::GrabHotKey(window, id, modifiers, vk, error);
  if (!gtk::IsUiThread()) return Fail(error, 0, "hotkeys are registered on the user-interface thread");
  std::string why;
  if (portal::HasGlobalShortcuts(&why))
    return portal::Register(window ? window->GetSafeHwnd() : 0, id, modifiers, vk, {GrabInstead, LetGrabGo},
                            error);
  if (!x11::GrabHotKey(window, id, modifiers, vk, error)) return false;
  SayGrabbed(id, why);
  return true;
}

bool IsHotKeyFree(CWnd* window, UINT modifiers, UINT vk, Error* error) {
  constexpr int kTryId = 0x7FFF;  // no registration of the program uses it
  if (!x11::GrabHotKey(window, kTryId, modifiers, vk, error)) return false;
  (void)x11::UngrabHotKey(window, kTryId);
  return true;
}

// A hotkey of the portal may hold an X grab as well.
bool UnregisterHotKey(CWnd* window, int id) {
  HWND const handle = window ? window->GetSafeHwnd() : 0;
  bool const held = portal::Unregister(handle, id);
  return x11::UngrabHotKey(window, id) || held;
}

}  // namespace platform
