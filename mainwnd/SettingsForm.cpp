/*
 * Moves settings between the settings file and SettingsForm and judges each newly pressed hotkey.
 * ReadSettingsForm fills a form from [Setting] and [Info], with a default for each key.
 * ChangedEntries turns the differences between two forms into file entries. WeighPressedHotkey
 * checks a pressed key in a fixed order: the key must have a name and must not type text, and no
 * other hotkey of the form may use it. A key this copy already holds is then taken without asking,
 * and any other key is asked of isFree.
 */
#include "mainwnd/SettingsForm.h"

#include "config/PlayerChoices.h"
#include "config/Settings.h"
#include "platform/Text.h"

namespace mainwnd {
namespace {

constexpr wchar_t kSetting[] = L"Setting";

wchar_t const* OnOff(bool on) { return on ? L"1" : L"0"; }

// Letters, digits, symbols and the space bar type text: as hotkeys of their own, or with Shift, they would
// take those characters from every program.
bool TypesText(HotkeyCode code) {
  // These are the virtual key codes of the space bar (0x20), the digits (0x30–0x39), the letters
  // (0x41–0x5A) and the symbol keys (0xBA–0xDE).
  bool const printable = code.key == 0x20 || (code.key >= 0x30 && code.key <= 0x39) ||
                         (code.key >= 0x41 && code.key <= 0x5A) || (code.key >= 0xBA && code.key <= 0xDE);
  // Bits 1 and 2 are Alt and Ctrl; Shift alone does not help, so Shift+A is refused while Ctrl+A
  // passes.
  return printable && !(code.modifiers & 3);
}

}  // namespace

SettingsForm ReadSettingsForm() {
  SettingsForm form;
  for (std::size_t i = 0; i < kHotkeySettings.size(); ++i)
    form.hotkeys[i] = config::ReadSetting(kSetting, kHotkeySettings[i].key, kHotkeySettings[i].fallback);
  form.soundOff = config::ReadSoundOff();
  form.zoom = config::ReadZoomPercent();
  // Autostart is on only for exactly "1", while autologin and [Info] rem are on for anything but
  // "0".
  form.autostart = config::ReadSetting(kSetting, L"autostart", L"0") == L"1";
  form.remember = config::ReadSetting(L"Info", L"rem", L"1") != L"0";
  form.autoLogin = config::ReadSetting(kSetting, L"autologin", L"0") != L"0";
  return form;
}

std::wstring HotkeyTextOf(SettingsForm const& form, int id) {
  for (std::size_t i = 0; i < kHotkeySettings.size(); ++i)
    if (kHotkeySettings[i].id == id) return form.hotkeys[i];
  return {};
}

std::vector<platform::IniEntry> ChangedEntries(SettingsForm const& before, SettingsForm const& after) {
  std::vector<platform::IniEntry> entries;
  for (std::size_t i = 0; i < kHotkeySettings.size(); ++i)
    if (before.hotkeys[i] != after.hotkeys[i]) entries.push_back({kSetting, kHotkeySettings[i].key, after.hotkeys[i]});
  if (before.soundOff != after.soundOff) entries.push_back({kSetting, L"soundoff", OnOff(after.soundOff)});
  if (before.zoom != after.zoom) entries.push_back({kSetting, L"zoom", std::to_wstring(after.zoom)});
  if (before.autostart != after.autostart) entries.push_back({kSetting, L"autostart", OnOff(after.autostart)});
  if (before.remember != after.remember) entries.push_back({L"Info", L"rem", OnOff(after.remember)});
  if (before.autoLogin != after.autoLogin) entries.push_back({kSetting, L"autologin", OnOff(after.autoLogin)});
  return entries;
}

PressedHotkey WeighPressedHotkey(SettingsForm const& form, SettingsForm const& before, std::size_t index,
                                 HotkeyCode pressed, std::function<bool(HotkeyCode)> const& isFree) {
  std::wstring const text = FormatHotkeyText(pressed);
  // Empty text means the key has no hotkey name.
  if (text.empty()) return {{}, L"这个按键不能用作快捷键"};
  if (TypesText(pressed)) return {{}, L"字母、数字、符号和空格须与 Ctrl 或 Alt 同按，否则会挡住打字"};
  HotkeyNameTable const table = MakeHotkeyNameTable();
  // The hotkey being set is skipped, so pressing its current key again is no clash; codes are
  // compared after parsing, not as texts.
  for (std::size_t i = 0; i < form.hotkeys.size(); ++i)
    if (i != index && !form.hotkeys[i].empty() && ParseHotkeyText(table, form.hotkeys[i]) == pressed)
      return {{}, platform::FormatText(L"%ls已用于“%ls”", text.c_str(), kHotkeySettings[i].label)};
  // A key that this copy held before, under any index, needs no asking of isFree.
  for (std::wstring const& held : before.hotkeys)
    if (!held.empty() && ParseHotkeyText(table, held) == pressed) return {text, {}};
  // isFree is asked only after every rule of the form has passed.
  if (!isFree(pressed)) return {{}, platform::FormatText(L"%ls已被桌面或其他程序占用", text.c_str())};
  return {text, {}};
}

}  // namespace mainwnd
