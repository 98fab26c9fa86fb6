// System-wide hotkeys as passive key grabs on the root window. The X server matches a grab on the exact
// modifier state, and CapsLock, NumLock and ScrollLock are modifiers too, so each hotkey is grabbed once per
// combination of the lock keys that the keyboard has. A grab that another client already holds fails with
// BadAccess; then the grabs made so far are released, so a refused hotkey leaves nothing grabbed.
// A grab names a key code, and a keyboard mapping change (another layout, xmodmap) can move the key symbol
// to another code: every hotkey is then grabbed again from its key symbol.
#include "HotkeyX11.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "../internal/Keys.h"
#include "../internal/UiThread.h"
#include "platform/Debug.h"
#include "platform/Text.h"
#include "platform/Window.h"

namespace platform {
namespace {

struct Registration {
  HWND window;
  int id;
  UINT modifiers;
  UINT vk;
  KeyCode keycode;
  unsigned xModifiers;
  std::vector<unsigned> locks;  // the lock combinations grabbed with it
};

using Registrations = std::vector<Registration>;

Registrations g_registrations;
// The lock modifiers of the keyboard, ignored when a key press is matched to a registration.
unsigned g_lockMask = 0;
bool g_filterInstalled = false;
GdkKeymap* g_watchedKeymap = nullptr;

constexpr unsigned kKeyModifiers =
    ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;

GdkDisplay* X11Display() {
  GdkDisplay* display = IsWindowingReady() ? gdk_display_get_default() : nullptr;
  return display && GDK_IS_X11_DISPLAY(display) ? display : nullptr;
}

// The key that produces the key symbol with the fewest shifts (group 0, level 0 first), as GDK knows the
// keyboard now: GDK has taken in a mapping change before it says so, where Xlib's own table may lag.
KeyCode KeycodeOf(GdkDisplay* gdkDisplay, unsigned keyval) {
  if (!keyval) return 0;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  KeyCode best = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdkDisplay), keyval, &keys, &count)) {
    GdkKeymapKey const* chosen = nullptr;
    for (gint i = 0; i < count; ++i)
      if (keys[i].keycode <= 255 && (!chosen || std::tie(keys[i].group, keys[i].level, keys[i].keycode) <
                                                    std::tie(chosen->group, chosen->level, chosen->keycode)))
        chosen = &keys[i];
    if (chosen) best = KeyCode(chosen->keycode);
    g_free(keys);
  }
  return best ? best : XKeysymToKeycode(GDK_DISPLAY_XDISPLAY(gdkDisplay), keyval);
}

// The modifier bit that a key such as Num_Lock sets, or 0 when the keyboard maps it to none.
unsigned ModifierMaskOf(Display* display, KeySym keysym) {
  KeyCode const code = XKeysymToKeycode(display, keysym);
  if (!code) return 0;
  XModifierKeymap* map = XGetModifierMapping(display);
  if (!map) return 0;
  unsigned mask = 0;
  for (int modifier = 0; modifier < 8 && !mask; ++modifier)
    for (int k = 0; k < map->max_keypermod; ++k)
      if (map->modifiermap[modifier * map->max_keypermod + k] == code) {
        mask = 1u << modifier;
        break;
      }
  XFreeModifiermap(map);
  return mask;
}

unsigned XModifiersOf(Display* display, UINT modifiers) {
  auto const maskOf = [display](KeySym keysym, unsigned usual) {
    unsigned const mask = ModifierMaskOf(display, keysym);
    return mask ? mask : usual;
  };
  unsigned mask = 0;
  if (modifiers & MOD_SHIFT) mask |= ShiftMask;
  if (modifiers & MOD_CONTROL) mask |= ControlMask;
  if (modifiers & MOD_ALT) mask |= maskOf(XK_Alt_L, Mod1Mask);
  if (modifiers & MOD_WIN) mask |= maskOf(XK_Super_L, Mod4Mask);
  return mask;
}

// Every combination of the lock modifiers that the keyboard has and that the hotkey does not use itself.
std::vector<unsigned> LockCombinations(Display* display, unsigned used) {
  std::vector<unsigned> combinations{0};
  unsigned taken = used;
  for (unsigned const lock :
       {unsigned(LockMask), ModifierMaskOf(display, XK_Num_Lock), ModifierMaskOf(display, XK_Scroll_Lock)}) {
    if (!lock || (lock & taken)) continue;
    taken |= lock;
    for (std::size_t i = 0, n = combinations.size(); i < n; ++i)
      combinations.push_back(combinations[i] | lock);
  }
  return combinations;
}

GdkFilterReturn OnRootEvent(GdkXEvent* native, GdkEvent*, gpointer) {
  auto const* event = static_cast<XEvent const*>(native);
  if (event->type != KeyPress) return GDK_FILTER_CONTINUE;
  unsigned const state = event->xkey.state & kKeyModifiers & ~g_lockMask;
  for (Registration const& r : g_registrations) {
    if (r.keycode != event->xkey.keycode || r.xModifiers != state) continue;
    if (CWnd* window = CWnd::FromHandle(r.window))
      window->PostMessage(WM_HOTKEY, WPARAM(r.id), MakeLParam(r.modifiers, r.vk));
    return GDK_FILTER_REMOVE;
  }
  return GDK_FILTER_CONTINUE;
}

void Ungrab(Display* display, Registration const& r, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    XUngrabKey(display, r.keycode, r.xModifiers | r.locks[i], DefaultRootWindow(display));
  XFlush(display);
}

// Grabs the key with each lock combination; on the first refusal releases what it grabbed.
bool GrabAll(GdkDisplay* gdkDisplay, Registration const& r, Error* error) {
  Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
  for (std::size_t i = 0; i < r.locks.size(); ++i) {
    gdk_x11_display_error_trap_push(gdkDisplay);
    XGrabKey(display, r.keycode, r.xModifiers | r.locks[i], DefaultRootWindow(display), False, GrabModeAsync,
             GrabModeAsync);
    int const failure = gdk_x11_display_error_trap_pop(gdkDisplay);
    if (failure) {
      Ungrab(display, r, i);
      return Fail(error, 0,
                  failure == BadAccess
                      ? "the key combination is held by another program"
                      : "the X server refused the key grab (error " + std::to_string(failure) + ")");
    }
  }
  for (unsigned const lock : r.locks) g_lockMask |= lock;
  return true;
}

void Release(Registrations::iterator registration) {
  if (GdkDisplay* gdkDisplay = X11Display())
    Ungrab(GDK_DISPLAY_XDISPLAY(gdkDisplay), *registration, registration->locks.size());
  g_registrations.erase(registration);
}

Registrations::iterator Find(HWND window, int id) {
  return std::find_if(g_registrations.begin(), g_registrations.end(),
                      [&](Registration const& r) { return r.window == window && r.id == id; });
}

// The keyboard mapping changed: each hotkey is released and grabbed again where its key now is. One that
// can no longer be grabbed (its key is gone, or another program holds the new combination) stays
// registered without grabs, and is grabbed again by a later change that brings its key back.
void OnKeysChanged(GdkKeymap*, gpointer) {
  GdkDisplay* gdkDisplay = X11Display();
  if (!gdkDisplay) return;
  Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
  for (Registration& r : g_registrations) Ungrab(display, r, r.locks.size());
  g_lockMask = 0;
  for (Registration& r : g_registrations) {
    r.keycode = KeycodeOf(gdkDisplay, gtk::KeyvalFromVirtualKey(r.vk));
    r.xModifiers = XModifiersOf(display, r.modifiers);
    r.locks = LockCombinations(display, r.xModifiers);
    Error error;
    bool const grabbed = r.keycode && GrabAll(gdkDisplay, r, &error);
    if (!grabbed) r.locks.clear();
    OutputDebugString(FromUtf8(
        "hotkey " + std::to_string(r.id) +
        (grabbed ? " grabbed again after a keyboard change (key code " + std::to_string(r.keycode) + ")"
                 : " lost with a keyboard change: " +
                       (r.keycode ? error.message : std::string("no key on the keyboard")))));
  }
}

}  // namespace

bool x11::GrabHotKey(CWnd* window, int id, UINT modifiers, UINT vk, Error* error) {
  GdkDisplay* gdkDisplay = X11Display();
  if (!gdkDisplay || !gtk::IsUiThread()) return Fail(error, 0, "hotkeys need the X display and its thread");
  HWND const handle = window ? window->GetSafeHwnd() : 0;
  if (!handle) return Fail(error, 0, "the window has no handle");
  if (Find(handle, id) != g_registrations.end())
    return Fail(error, 0, "the window already holds hotkey id " + std::to_string(id));
  Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
  unsigned const keyval = gtk::KeyvalFromVirtualKey(vk);
  KeyCode const keycode = KeycodeOf(gdkDisplay, keyval);
  if (!keycode) return Fail(error, 0, "virtual key " + std::to_string(vk) + " has no key on this keyboard");
  unsigned const xModifiers = XModifiersOf(display, modifiers);
  // The X server would let this client grab its own combination twice; the program refuses it itself.
  if (std::any_of(g_registrations.begin(), g_registrations.end(),
                  [&](Registration const& r) { return r.keycode == keycode && r.xModifiers == xModifiers; }))
    return Fail(error, 0, "the key combination is already a hotkey of this program");
  Registration registration{
      handle, id, modifiers, vk, keycode, xModifiers, LockCombinations(display, xModifiers)};
  if (!GrabAll(gdkDisplay, registration, error)) return false;
  if (!g_filterInstalled) {
    gdk_window_add_filter(gdk_get_default_root_window(), OnRootEvent, nullptr);
    g_filterInstalled = true;
  }
  if (!g_watchedKeymap) {
    g_watchedKeymap = gdk_keymap_get_for_display(gdkDisplay);
    g_signal_connect(g_watchedKeymap, "keys-changed", G_CALLBACK(OnKeysChanged), nullptr);
  }
  g_registrations.push_back(std::move(registration));
  return true;
}

bool x11::UngrabHotKey(CWnd* window, int id) {
  HWND const handle = window ? window->GetSafeHwnd() : 0;
  auto const found = Find(handle, id);
  if (!handle || !gtk::IsUiThread() || found == g_registrations.end()) return false;
  Release(found);
  return true;
}

namespace x11 {

void DropWindowHotkeys(HWND window) {
  auto const next = [&] {
    return std::find_if(g_registrations.begin(), g_registrations.end(),
                        [&](Registration const& r) { return r.window == window; });
  };
  for (auto found = next(); found != g_registrations.end(); found = next()) Release(found);
}

}  // namespace x11
}  // namespace platform
