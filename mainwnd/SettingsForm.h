#pragma once
// What the settings window shows and changes: the four hotkeys, the game's sound and zoom, starting with the
// desktop and the login's two switches. Read from the settings file, and written back only where the player
// changed something, so that a file nobody touched keeps its lines.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "mainwnd/Hotkeys.h"
#include "platform/Ini.h"

namespace mainwnd {

// The hotkeys in the window's order: the boss key, full screen, the screenshot, the mute.
struct HotkeySetting {
  int id;
  wchar_t const* key;       // in [Setting]
  wchar_t const* fallback;  // when the key is missing
  wchar_t const* label;     // in the window
};
inline constexpr std::array<HotkeySetting, 4> kHotkeySettings{{
    {HOTKEY_ID_BOSSKEY, L"screentoggle", L"", L"老板键"},
    {HOTKEY_ID_FULLSCREEN, L"fullscreen", L"", L"全屏"},
    {HOTKEY_ID_SCREENSHOT, L"screenshots", L"Ctrl+Shift+A", L"截图"},
    {HOTKEY_ID_MUTE, L"mute", L"Ctrl+Shift+M", L"静音"},
}};

struct SettingsForm {
  std::array<std::wstring, kHotkeySettings.size()> hotkeys;  // texts; empty is no hotkey
  bool soundOff = false;
  int zoom = 100;
  bool autostart = false;
  bool remember = true;   // [Info] rem
  bool autoLogin = false;
  bool operator==(SettingsForm const&) const = default;
};

SettingsForm ReadSettingsForm();
// The hotkey text of the setting with `id` in the form; empty when none.
std::wstring HotkeyTextOf(SettingsForm const& form, int id);
// The settings file's entries for what differs between the two.
std::vector<platform::IniEntry> ChangedEntries(SettingsForm const& before, SettingsForm const& after);

// A key pressed for hotkey `index` of the form: the text that the form takes, or why it is refused (then the
// text is empty and the old hotkey stays).
struct PressedHotkey {
  std::wstring text;
  std::wstring refusal;
};
// `before` is what this copy holds now: those keys are its own and need no asking. Any other key is asked of
// `isFree` (another program may hold it), after every rule of the form.
PressedHotkey WeighPressedHotkey(SettingsForm const& form, SettingsForm const& before, std::size_t index,
                                 HotkeyCode pressed, std::function<bool(HotkeyCode)> const& isFree);

}  // namespace mainwnd
