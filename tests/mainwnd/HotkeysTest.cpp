#include <gtest/gtest.h>

#include "mainwnd/Hotkeys.h"
#include "platform/Text.h"

namespace {

using mainwnd::HotkeyCode;
using mainwnd::ParseHotkeyText;

mainwnd::HotkeyNameTable const& Table() {
  static mainwnd::HotkeyNameTable const table = mainwnd::MakeHotkeyNameTable();
  return table;
}

TEST(HotkeyNameTable, HoldsTheEightyEightNamesOfTheKeys) {
  EXPECT_EQ(Table().size(), 88u);
  struct Case {
    std::wstring_view name;
    std::uint32_t code;
  };
  static constexpr Case kCases[] = {
      {L"Shift", 0x10}, {L"Alt", 0x12},  {L"Space", 0x20},  {L"Delete", 0x2E}, {L"0", 0x30},
      {L"9", 0x39},     {L"A", 0x41},    {L"Z", 0x5A},      {L"Num0", 0x60},   {L"Num9", 0x69},
      {L"Num+", 0x6B},  {L"Num-", 0x6D}, {L"NumDel", 0x6E}, {L"Num/", 0x6F},   {L"F1", 0x70},
      {L"F12", 0x7B},   {L";", 0xBA},    {L"+", 0xBB},      {L"`", 0xC0},      {L"\\", 0xDC},
      {L"'", 0xDE},
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE(platform::ToUtf8(c.name));
    auto const found = Table().find(c.name);
    ASSERT_NE(found, Table().end());
    EXPECT_EQ(found->second, c.code);
  }
  for (std::wstring_view absent : {L"a", L"F13", L"Esc", L"Tab", L"Enter", L"Win", L"Num."})
    EXPECT_EQ(Table().count(absent), 0u) << platform::ToUtf8(absent);
}

TEST(ParseHotkeyText, SplitsAtEveryPlusAndComparesExactly) {
  struct Case {
    std::wstring_view text;
    std::uint32_t modifiers, key;
  };
  static constexpr Case kCases[] = {
      {L"F10", 0, 0x79},
      {L"Alt+F4", 1, 0x73},
      {L"Ctrl+Shift+A", 6, 0x41},
      {L"Alt+Ctrl+Shift+Delete", 7, 0x2E},
      {L"Shift+Shift+F1", 4, 0x70},
      {L"ctrl+a", 0, 0},      // neither the modifier nor the key in lower case
      {L" Ctrl+A", 0, 0x41},  // a blank is part of the name
      {L"Ctrl+ A", 2, 0},
      {L"Ctrl+", 2, 0},  // nothing after the last "+"
      {L"+", 0, 0},
      {L"Ctrl++", 2, 0},    // the "+" key is never reached
      {L"Num+", 0, 0},      // nor is "Num+": "Num" is an ignored modifier
      {L"Ctrl", 0, 0x11},   // the key itself, no modifier
      {L"Win+A", 0, 0x41},  // unknown modifiers are ignored
      {L"0", 0, 0x30},
      {L"", 0, 0},
      {L"Ctrl-A", 0, 0},  // "+" is the only separator
      {L"Ctrl+Shift+", 6, 0},
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE("\"" + platform::ToUtf8(c.text) + "\"");
    EXPECT_EQ(ParseHotkeyText(Table(), c.text), (HotkeyCode{c.modifiers, c.key}));
  }
}

TEST(FormatHotkeyText, WritesWhatReadsBackOrNothing) {
  struct Case {
    std::uint32_t modifiers, key;
    std::wstring_view text;
  };
  static constexpr Case kCases[] = {
      {0, 0x79, L"F10"},
      {6, 0x41, L"Ctrl+Shift+A"},
      {7, 0x2E, L"Ctrl+Alt+Shift+Delete"},
      {1, 0x60, L"Alt+Num0"},
      {2, 0xBD, L"Ctrl+-"},
      {2, 0xBB, L""},    // "Ctrl++" would read as Ctrl alone
      {2, 0x6B, L""},    // so would "Ctrl+Num+"
      {2, 0x11, L""},    // a modifier pressed alone
      {0, 0x10, L""},
      {4, 0x0D, L""},    // Enter has no name
      {0, 0, L""},
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE(platform::ToUtf8(c.text));
    std::wstring const text = mainwnd::FormatHotkeyText({c.modifiers, c.key});
    EXPECT_EQ(text, c.text);
    if (!text.empty()) {
      EXPECT_EQ(ParseHotkeyText(Table(), text), (HotkeyCode{c.modifiers, c.key}));
    }
  }
}

}  // namespace
