/*
 * Checks DecodeBase64 on loose input and on its length cap, and ReadRememberedAccount on settings
 * files written to the real settings path before each read.
 */
#include <gtest/gtest.h>
#include <filesystem>

#include "TempFolder.h"
#include "config/Settings.h"
#include "login/RememberedAccount.h"

namespace {

using login::DecodeBase64;

std::wstring Repeat(std::wstring const& text, int times) {
  std::wstring out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(DecodeBase64, SkipsWhatIsNotOfTheAlphabetAndDecodesAShortLastGroup) {
  struct Case {
    std::wstring text;
    std::string expected;
  };
  // Characters outside the alphabet are skipped, "=" and blanks included. A last group of two or
  // three characters yields one or two bytes, and a single leftover character yields none.
  Case const cases[] = {
      {L"aGVybw==", "hero"},
      {L"aG=V ybw\r\n", "hero"},
      {L"aA", "h"},
      {L"aGU", "he"},
      {L"a", ""},
      {L"5Zyf5LmL5peF5Lq6", "\xE5\x9C\x9F\xE4\xB9\x8B\xE6\x97\x85\xE4\xBA\xBA"},
      {L"-_.!", ""},
      {L"+/+/", "\xFB\xFF\xBF"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(DecodeBase64(c.text), c.expected);
  }
}

TEST(DecodeBase64, StopsBeforeAGroupBeyond1023Bytes) {
  std::string const full(1023, 'A');
  // 341 groups of four make exactly 1023 bytes. A 342nd group, or a trailing "QQ" adding one byte,
  // would pass 1023 and is dropped whole. 340 groups plus the two-byte "QUE" give 1022.
  EXPECT_EQ(DecodeBase64(Repeat(L"QUFB", 341)), full);
  EXPECT_EQ(DecodeBase64(Repeat(L"QUFB", 342)), full);
  EXPECT_EQ(DecodeBase64(Repeat(L"QUFB", 341) + L"QQ"), full);
  EXPECT_EQ(DecodeBase64(Repeat(L"QUFB", 340) + L"QUE"), std::string(1022, 'A'));
}

TEST(ReadRememberedAccount, ReadsTheAccountAndNormalisesTheSwitches) {
  std::filesystem::path const settings(config::GetSettingsPath());
  struct Case {
    char const* file;  // nullptr: no settings file
    std::wstring account, remember, autoLogin;
  };
  // A missing file gives remember "1" and autologin "0". Section and key names ignore case, and
  // blanks and quotes around values are trimmed. Empty values, "00" and "no" all read as "1".
  Case const cases[] = {
      {nullptr, L"", L"1", L"0"},
      {"[Info]\r\ncode=5Zyf5LmL5peF5Lq6\r\nrem=0\r\n[Setting]\r\nautologin=1\r\n", L"土之旅人", L"0", L"1"},
      {"[info]\r\nCODE = \"aGVybw==\"\r\nrem= 0 \r\n", L"hero", L"0", L"0"},
      {"[Info]\r\ncode=\r\nrem=\r\n[Setting]\r\nautologin=\r\n", L"", L"1", L"1"},
      {"[Info]\r\nrem=00\r\n[Setting]\r\nautologin=no\r\n", L"", L"1", L"1"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    // Removes the previous case's file, so its settings cannot leak into this read.
    std::filesystem::remove(settings);
    if (c.file) {
      std::filesystem::create_directories(settings.parent_path());
      testsupport::WriteBytes(settings, c.file);
    }
    login::RememberedAccount const read = login::ReadRememberedAccount();
    EXPECT_EQ(read.account, c.account);
    EXPECT_EQ(read.remember, c.remember);
    EXPECT_EQ(read.autoLogin, c.autoLogin);
  }
  // Leaves no settings file behind for later tests.
  std::filesystem::remove(settings);
}

}  // namespace
