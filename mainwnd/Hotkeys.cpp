/*
 * Reads each hotkey's text from the [Setting] section, drops any earlier registration under its
 * id, then parses the text and registers it for the window. Each function builds the name table
 * once, passes it down, and returns what became of every key it tried. Calling either again after
 * the settings change replaces the keys under the same ids.
 */
#include "mainwnd/Hotkeys.h"

#include "config/Settings.h"
#include "platform/Debug.h"
#include "platform/Hotkey.h"
#include "platform/Text.h"

namespace mainwnd {
namespace {

void RegisterSetting(platform::CWnd* window, HotkeyNameTable const& table, int id, wchar_t const* key,
                     wchar_t const* fallback, std::vector<ConfiguredHotkey>& tried) {
  std::wstring const text = config::ReadSetting(L"Setting", key, fallback);
  // A key taken away in the settings goes as well.
  (void)platform::UnregisterHotKey(window, id);
  if (text.empty()) return;
  // The entry is added before registering, so a refused key is still returned, with registered
  // false. A text that parses to key 0 is still passed to RegisterHotKey.
  ConfiguredHotkey& hotkey = tried.emplace_back(ConfiguredHotkey{id, text, ParseHotkeyText(table, text)});
  platform::Error error;
  hotkey.registered = platform::RegisterHotKey(window, id, hotkey.code.modifiers, hotkey.code.key, &error);
  if (!hotkey.registered)
    platform::OutputDebugString(platform::FormatText(L"hotkey %d \"%ls\" not registered: %ls", id,
                                                     text.c_str(),
                                                     platform::FromUtf8(error.message).c_str()));
}

}  // namespace

std::vector<ConfiguredHotkey> RegisterConfiguredHotkeys(platform::CWnd* window) {
  HotkeyNameTable const table = MakeHotkeyNameTable();
  std::vector<ConfiguredHotkey> tried;
  // A missing key reads as empty: a plain key taken from every other program is no useful default.
  RegisterSetting(window, table, HOTKEY_ID_BOSSKEY, L"screentoggle", L"", tried);
  RegisterSetting(window, table, HOTKEY_ID_FULLSCREEN, L"fullscreen", L"", tried);
  return tried;
}

std::vector<ConfiguredHotkey> RegisterPlayerHotkeys(platform::CWnd* window) {
  HotkeyNameTable const table = MakeHotkeyNameTable();
  std::vector<ConfiguredHotkey> tried;
  RegisterSetting(window, table, HOTKEY_ID_MUTE, L"mute", L"Ctrl+Shift+M", tried);
  RegisterSetting(window, table, HOTKEY_ID_SCREENSHOT, L"screenshots", L"Ctrl+Shift+A", tried);
  return tried;
}

}  // namespace mainwnd
