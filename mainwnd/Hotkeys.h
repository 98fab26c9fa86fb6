#pragma once
// The main window's two system-wide hotkeys, written in the settings file as texts such as "F10" or
// "Ctrl+Shift+A" and turned into a modifier set and a virtual-key code through a fixed table of key names.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class CWnd;
}

namespace mainwnd {

inline constexpr int HOTKEY_ID_BOSSKEY = 2;
inline constexpr int HOTKEY_ID_FULLSCREEN = 3;
inline constexpr int HOTKEY_ID_MUTE = 4;
inline constexpr int HOTKEY_ID_SCREENSHOT = 5;

// Key names (compared exactly, case-sensitive) and their virtual-key codes.
using HotkeyNameTable = std::map<std::wstring, std::uint32_t, std::less<>>;
HotkeyNameTable MakeHotkeyNameTable();

// Modifier bits (1 Alt, 2 Ctrl, 4 Shift) and a virtual-key code; 0 where nothing was recognised.
struct HotkeyCode {
  std::uint32_t modifiers = 0;
  std::uint32_t key = 0;
  bool operator==(HotkeyCode const&) const = default;
};

// Splits the text at every "+": each part before the last that is exactly "Alt", "Ctrl" or "Shift" adds its
// bit (other parts are ignored); the part after the last "+" is looked up whole in the table.
HotkeyCode ParseHotkeyText(HotkeyNameTable const& table, std::wstring_view text);

// The text ParseHotkeyText reads back as `code`: the held modifiers as "Ctrl+", "Alt+", "Shift+" and the
// key's name; empty when the key has no name that reads back (a modifier key alone, or "+").
std::wstring FormatHotkeyText(HotkeyCode code);

// What became of one configured hotkey.
struct ConfiguredHotkey {
  int id = 0;
  std::wstring text;
  HotkeyCode code;
  bool registered = false;
};

// Registers the boss key (id 2, [Setting] screentoggle) and the full-screen key (id 3, [Setting] fullscreen)
// for `window`, each after dropping an earlier registration of its id. A key that is missing or empty in the
// settings registers nothing; a refused registration is written to the debug channel. Returns one entry per
// hotkey tried.
std::vector<ConfiguredHotkey> RegisterConfiguredHotkeys(platform::CWnd* window);
// The same for the mute key (id 4, [Setting] mute) and the screenshot key (id 5, [Setting] screenshots),
// which take Ctrl+Shift+M and Ctrl+Shift+A when missing; an empty value registers nothing.
std::vector<ConfiguredHotkey> RegisterPlayerHotkeys(platform::CWnd* window);

}  // namespace mainwnd
