/*
 * Checks how the settings form weighs a pressed hotkey and how it reads and writes the settings
 * file. WeighPressedHotkey is run against a table of presses, with a callback that reports keys
 * held elsewhere. The fixture resets the settings file to the shipped resource before each test,
 * so ReadSettingsForm, ChangedEntries and config::WriteSettings can be run in that order and the
 * file's bytes compared.
 */
#include "mainwnd/SettingsForm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "config/Settings.h"
#include "platform/Resource.h"
#include "platform/Text.h"

namespace mainwnd {
namespace {

// The form that ReadSettingsForm must give for the shipped file; the written file shows the hotkey
// order as screen toggle, full screen, screenshots, mute.
SettingsForm Shipped() {
  SettingsForm form;
  form.hotkeys = {L"F10", L"F11", L"Ctrl+Shift+A", L"Ctrl+Shift+M"};
  return form;
}

TEST(WeighPressedHotkey, TakesAFreeNamedKeyAndSaysWhyItRefusesOthers) {
  SettingsForm const before = Shipped();
  SettingsForm form = before;
  form.hotkeys[1] = L"F9";  // full screen already moved in this window: F11 is free again for the others
  // Keys taken by the desktop or other programs: the callback answers false, meaning not free, for
  // exactly these.
  std::set<std::uint32_t> const heldElsewhere{0x7A /* F11 */, 0x78 /* F9 */, 0x7B /* F12 */};
  struct Case {
    std::size_t index;
    HotkeyCode pressed;
    std::wstring_view text, refusal;
  };
  // An empty refusal means the press is taken with that text, and an empty text means it is
  // refused; modifier 6 reads back as Ctrl+Shift and 1 as Alt.
  static const Case kCases[] = {
      {0, {0, 0x77}, L"F8", L""},
      {0, {0, 0x79}, L"F10", L""},                                // its own key again
      {0, {0, 0x7A}, L"F11", L""},                                // this copy's key: not asked
      {2, {6, 0x4B}, L"Ctrl+Shift+K", L""},
      {3, {1, 0x4D}, L"Alt+M", L""},
      {0, {0, 0x78}, L"", L"F9已用于“全屏”"},                      // the form's own keys first
      {2, {6, 0x4D}, L"", L"Ctrl+Shift+M已用于“静音”"},
      {0, {0, 0x7B}, L"", L"F12已被桌面或其他程序占用"},
      {0, {0, 0x41}, L"", L"字母、数字、符号和空格须与 Ctrl 或 Alt 同按，否则会挡住打字"},
      {0, {4, 0x31}, L"", L"字母、数字、符号和空格须与 Ctrl 或 Alt 同按，否则会挡住打字"},
      {0, {0, 0x20}, L"", L"字母、数字、符号和空格须与 Ctrl 或 Alt 同按，否则会挡住打字"},
      {0, {2, 0xBB}, L"", L"这个按键不能用作快捷键"},  // "Ctrl++" would not read back
      {0, {4, 0x0D}, L"", L"这个按键不能用作快捷键"},
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE(platform::ToUtf8(std::wstring(c.text) + std::wstring(c.refusal)));
    int asked = 0;
    // The callback counts how often it is asked and says whether the key is free outside this
    // form.
    PressedHotkey const weighed = WeighPressedHotkey(form, before, c.index, c.pressed, [&](HotkeyCode code) {
      ++asked;
      return !heldElsewhere.contains(code.key);
    });
    EXPECT_EQ(weighed.text, c.text);
    EXPECT_EQ(weighed.refusal, c.refusal);
    // A press is settled with at most one question; F11 for index 0 passes only because its key is
    // the one held before, so it is never put to the callback, which would refuse it.
    EXPECT_LE(asked, 1);
  }
}

// The settings file as the first start leaves it, changed through the form.
class SettingsFormFile : public ::testing::Test {
 protected:
  // Deletes the whole folder of the settings file and writes the shipped resource there, so each
  // test starts from the file as a first start leaves it.
  void SetUp() override {
    std::filesystem::path const path(config::GetSettingsPath());
    std::filesystem::remove_all(path.parent_path());
    std::filesystem::create_directories(path.parent_path());
    auto const shipped = platform::FindResource("TEXT", "systemset.ini");
    ASSERT_TRUE(shipped);
    // Binary mode keeps the resource's \r\n line ends byte for byte.
    std::ofstream(path, std::ios::binary) << *shipped;
  }
  static std::string Content() {
    std::ifstream file(std::filesystem::path(config::GetSettingsPath()), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }
};

TEST_F(SettingsFormFile, ReadsTheShippedFileAndWritesOnlyWhatChanged) {
  SettingsForm const before = ReadSettingsForm();
  EXPECT_EQ(before, Shipped());
  // Identical forms give no entries to write.
  EXPECT_TRUE(ChangedEntries(before, before).empty());

  std::string const shipped = Content();
  SettingsForm after = before;
  after.hotkeys[0] = L"Ctrl+F10";
  after.hotkeys[3] = L"";
  after.zoom = 125;
  after.remember = false;
  after.autoLogin = true;
  auto const entries = ChangedEntries(before, after);
  // One entry for each changed field: two hotkeys, zoom, remember and autoLogin.
  ASSERT_EQ(entries.size(), 5u);
  ASSERT_TRUE(config::WriteSettings(entries));
  EXPECT_EQ(ReadSettingsForm(), after);
  // Only the changed values differ from the shipped text (rem=0, autologin=1, screentoggle, an
  // empty mute, zoom); sections, order and \r\n line ends stay as shipped.
  std::string const expected =
      "[Info]\r\ncode=\r\npwd=\r\nrem=0\r\n[Setting]\r\nsoundoff=0\r\nautostart=0\r\nautologin=1\r\n"
      "screenshots=Ctrl+Shift+A\r\nscreentoggle=Ctrl+F10\r\nfullscreen=F11\r\nmute=\r\nzoom=125\r\n"
      "[Start]\r\nfirststart=1\r\n";
  EXPECT_EQ(Content(), expected);
  EXPECT_NE(Content(), shipped);
}

}  // namespace
}  // namespace mainwnd
