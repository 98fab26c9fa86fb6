/*
 * Tests the INI helpers: FindIniValue and SetIniValue work on text in memory, while
 * GetPrivateProfileString and WritePrivateProfileString read and write a file. The cases fix
 * several rules: sections and keys match regardless of case, a set value lands in a fixed place
 * and brings its own line endings, reads are capped at 259 characters, and a write leaves every
 * other byte of the file as it was.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/Ini.h"

namespace {

using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

// Holds two sections whose names differ only in case, a key and value with spaces around them, and
// a quoted value.
constexpr std::wstring_view kSample =
    L"[Info]\r\ncode=\r\nrem = 1 \r\n[setting]\r\nScreenToggle=F10\r\nquoted=\" a b \"\r\n[Setting]\r\nlater=x\r\n";

TEST(FindIniValue, MatchesNamesWithoutRegardToCase) {
  struct Case {
    std::wstring_view section, key;
    std::optional<std::wstring> value;
  };
  // Spaces around "rem = 1 " are trimmed, the quotes around " a b " are dropped while its inner
  // spaces stay, and an empty value is "" rather than no value.
  Case const cases[] = {
      {L"SETTING", L"screentoggle", L"F10"}, {L"info", L"REM", L"1"},      {L"Info", L"code", L""},
      {L"Setting", L"quoted", L" a b "},     {L"Setting", L"later", std::nullopt},  // only the first section
      {L"Info", L"pwd", std::nullopt},       {L"Nope", L"code", std::nullopt},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::string(c.section.begin(), c.section.end()) + "." + std::string(c.key.begin(), c.key.end()));
    EXPECT_EQ(platform::FindIniValue(kSample, c.section, c.key), c.value);
  }
}

TEST(SetIniValue, ReplacesAddsToASectionOrAppendsOne) {
  EXPECT_EQ(platform::SetIniValue(L"[A]\r\nk=1\r\n[B]\r\n", L"a", L"K", L"2"), L"[A]\r\nK=2\r\n[B]\r\n");
  // A new key goes after the section's last key, ahead of the blank line that ends it.
  EXPECT_EQ(platform::SetIniValue(L"[A]\r\nk=1\r\n\r\n[B]\r\n", L"A", L"n", L"2"), L"[A]\r\nk=1\r\nn=2\r\n\r\n[B]\r\n");
  // Text that ends without a line break gets a CRLF before the new line and none after it; the
  // existing LF stays.
  EXPECT_EQ(platform::SetIniValue(L"[A]\nk=1", L"A", L"n", L"2"), L"[A]\nk=1\r\nn=2");
  EXPECT_EQ(platform::SetIniValue(L"[A]\r\nk=1", L"Setting", L"start", L"1001"),
            L"[A]\r\nk=1\r\n[Setting]\r\nstart=1001\r\n");
  EXPECT_EQ(platform::SetIniValue(L"", L"S", L"k", L"v"), L"[S]\r\nk=v\r\n");
}

TEST(PrivateProfile, ReadsDefaultsAndCutsValuesAt259Characters) {
  TempFolder folder;
  std::wstring const file = folder / "a.ini";
  EXPECT_EQ(platform::GetPrivateProfileString(L"S", L"k", L"dflt", file), L"dflt");  // no file
  WriteBytes(folder.path() / "a.ini", "[S]\nlong=" + std::string(300, 'x') + "\nutf=卸载\n");
  EXPECT_EQ(platform::GetPrivateProfileString(L"S", L"long", L"", file), std::wstring(259, L'x'));
  EXPECT_EQ(platform::GetPrivateProfileString(L"S", L"utf", L"", file), L"卸载");
  // A default longer than 259 characters is cut as well.
  EXPECT_EQ(platform::GetPrivateProfileString(L"S", L"missing", std::wstring(300, L'd'), file).size(), 259u);
}

TEST(PrivateProfile, WritesCreateTheFileButNoFolder) {
  TempFolder folder;
  ASSERT_TRUE(platform::WritePrivateProfileString(L"Setting", L"start", L"1001", folder / "new.ini"));
  EXPECT_EQ(ReadBytes(folder.path() / "new.ini"), "[Setting]\r\nstart=1001\r\n");
  EXPECT_FALSE(platform::WritePrivateProfileString(L"S", L"k", L"v", folder / "missing/x.ini"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

// A write changes its one line; the rest of the file, whatever its encoding, comes back byte for byte.
TEST(PrivateProfile, AWriteKeepsEveryOtherByte) {
  struct Case {
    char const* name;
    std::string before, after;
  };
  std::string const gbk = "[Info]\r\ncode=\xC2\xC3\xC8\xCB\r\n";  // "旅人" written in GBK by another program
  std::string garbage;
  // A fixed formula, so the same bytes are written on every run.
  for (int i = 0; i < 512; ++i) garbage += static_cast<char>((i * 151 + 7) % 256);
  // In each case start=1001 lands in [Setting], replacing start=1 after the mark or following the
  // last key. The garbage has no [Setting], so a new section is appended after a CRLF.
  Case const cases[] = {
      {"legacy encoding", gbk + "[Setting]\r\nsoundoff=0\r\n", gbk + "[Setting]\r\nsoundoff=0\r\nstart=1001\r\n"},
      {"byte-order mark", "\xEF\xBB\xBF[Setting]\r\nstart=1\r\n", "\xEF\xBB\xBF[Setting]\r\nstart=1001\r\n"},
      {"broken sequences", "[Setting]\r\nv=\xE5\xB8\r\n\xED\xA0\x80\r\n",
       "[Setting]\r\nv=\xE5\xB8\r\n\xED\xA0\x80\r\nstart=1001\r\n"},
      {"binary garbage", garbage, garbage + "\r\n[Setting]\r\nstart=1001\r\n"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    WriteBytes(folder.path() / "s.ini", c.before);
    ASSERT_TRUE(platform::WritePrivateProfileString(L"Setting", L"start", L"1001", folder / "s.ini"));
    EXPECT_EQ(ReadBytes(folder.path() / "s.ini"), c.after);
  }
}

TEST(PrivateProfile, LeavesAFileThatCannotBeReadAlone) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() / "dir.ini");
  // A folder with the file's name cannot be read as a file, so the write fails rather than
  // replacing it.
  EXPECT_FALSE(platform::WritePrivateProfileString(L"S", L"k", L"v", folder / "dir.ini"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "dir.ini"));
}

}  // namespace
