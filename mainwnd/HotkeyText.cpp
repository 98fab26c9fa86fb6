// Hotkey texts: the table of key names, the reading of "Ctrl+Shift+A" and its writing.
#include "mainwnd/Hotkeys.h"

namespace mainwnd {
namespace {

struct ModifierName {
  std::wstring_view name;
  std::uint32_t bit;
};
constexpr ModifierName kModifiers[] = {{L"Alt", 1}, {L"Ctrl", 2}, {L"Shift", 4}};
// The order in which a written text names them.
constexpr ModifierName kWrittenModifiers[] = {{L"Ctrl", 2}, {L"Alt", 1}, {L"Shift", 4}};

struct KeyName {
  wchar_t const* name;
  std::uint32_t code;
};
constexpr KeyName kNamedKeys[] = {
    {L"Shift", 0x10},    {L"Ctrl", 0x11}, {L"Alt", 0x12},    {L"Space", 0x20},  {L"PageUp", 0x21},
    {L"PageDown", 0x22}, {L"End", 0x23},  {L"Home", 0x24},   {L"Left", 0x25},   {L"Up", 0x26},
    {L"Right", 0x27},    {L"Down", 0x28}, {L"Insert", 0x2D}, {L"Delete", 0x2E}, {L"Num*", 0x6A},
    {L"Num+", 0x6B},     {L"Num-", 0x6D}, {L"NumDel", 0x6E}, {L"Num/", 0x6F},   {L";", 0xBA},
    {L"+", 0xBB},        {L",", 0xBC},    {L"-", 0xBD},      {L".", 0xBE},      {L"/", 0xBF},
    {L"`", 0xC0},        {L"[", 0xDB},    {L"\\", 0xDC},     {L"]", 0xDD},      {L"'", 0xDE},
};

}  // namespace

HotkeyNameTable MakeHotkeyNameTable() {
  HotkeyNameTable table;
  for (auto const& [name, code] : kNamedKeys) table.emplace(name, code);
  // Digits and capital letters are their own virtual-key codes: "7" is 0x37 and "Q" is 0x51.
  for (wchar_t c = L'0'; c <= L'9'; ++c) table.emplace(std::wstring(1, c), std::uint32_t(c));
  for (wchar_t c = L'A'; c <= L'Z'; ++c) table.emplace(std::wstring(1, c), std::uint32_t(c));
  // Num0 to Num9 map to 0x60 to 0x69, and F1 to F12 to 0x70 to 0x7B.
  for (std::uint32_t n = 0; n <= 9; ++n) table.emplace(L"Num" + std::to_wstring(n), 0x60 + n);
  for (std::uint32_t n = 1; n <= 12; ++n) table.emplace(L"F" + std::to_wstring(n), 0x6F + n);
  return table;
}

HotkeyCode ParseHotkeyText(HotkeyNameTable const& table, std::wstring_view text) {
  HotkeyCode code;
  // Each pass cuts off the token before the next "+", and the loop stops when no "+" is left or
  // nothing remains. For example, "Ctrl+Shift+A" yields Ctrl and Shift (bits 2|4 = 6) and leaves
  // "A". "Ctrl++" leaves an empty rest, so the key stays 0.
  for (auto plus = text.find(L'+'); !text.empty() && plus != text.npos; plus = text.find(L'+')) {
    std::wstring_view const token = text.substr(0, plus);
    text.remove_prefix(plus + 1);
    for (auto const& modifier : kModifiers)
      if (token == modifier.name) code.modifiers |= modifier.bit;
  }
  // An unknown or empty name leaves key 0 but keeps any modifiers already found.
  if (auto const found = table.find(text); found != table.end()) code.key = found->second;
  return code;
}

std::wstring FormatHotkeyText(HotkeyCode code) {
  if (code.key >= 0x10 && code.key <= 0x12) return {};  // Shift, Ctrl and Alt press no hotkey of their own
  std::wstring text;
  for (auto const& modifier : kWrittenModifiers)
    if (code.modifiers & modifier.bit) text += std::wstring(modifier.name) + L"+";
  // Several names can share a code, for example "+" and nothing else for 0xBB. The names are
  // walked in the map's alphabetical order.
  HotkeyNameTable const table = MakeHotkeyNameTable();
  for (auto const& [name, key] : table) {
    if (key != code.key) continue;
    std::wstring const candidate = text + name;
    // Only a name that parses back to the same code is used. This check drops "+", because a
    // trailing "+" never reads as a key, so 0xBB formats as empty.
    if (ParseHotkeyText(table, candidate) == code) return candidate;
  }
  return {};
}

}  // namespace mainwnd
