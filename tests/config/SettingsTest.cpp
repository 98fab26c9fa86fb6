/*
 * Tests the settings file in three parts: the default copy built into the program as a TEXT
 * resource, reading keys from the copy in the data folder's res subfolder with caller-given
 * defaults, and writing keys only where res already exists. TearDown removes res after each test.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "config/DataFolder.h"
#include "config/Settings.h"
#include "platform/Resource.h"
#include "platform/Text.h"

namespace {

using config::ReadSetting;

// This is the folder that the settings path and WriteSetting depend on.
std::filesystem::path ResFolder() { return std::filesystem::path(config::GetDataFolder()) / "res"; }

class SettingsTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(ResFolder()); }
};

TEST_F(SettingsTest, TheBuiltInDefaultFileIs160BytesOfThirteenCrLfLines) {
  auto const file = platform::FindResource("TEXT", "systemset.ini");
  ASSERT_TRUE(file);
  // The built-in default is pinned by its size and line ends: 160 bytes in 13 lines, each ending
  // in CRLF, with fixed first and last sections.
  EXPECT_EQ(file->size(), 160u);
  EXPECT_EQ(std::count(file->begin(), file->end(), '\n'), 13);
  EXPECT_EQ(std::count(file->begin(), file->end(), '\r'), 13);
  EXPECT_TRUE(file->starts_with("[Info]\r\ncode=\r\npwd=\r\nrem=1\r\n[Setting]\r\n"));
  EXPECT_TRUE(file->ends_with("fullscreen=F11\r\n[Start]\r\nfirststart=1\r\n"));
}

TEST_F(SettingsTest, ReadsTheFileInTheResFolderOrTheDefaults) {
  // The expected path has a doubled slash between res and the file name, and the test compares
  // that exact text.
  EXPECT_EQ(config::GetSettingsPath(), config::GetDataFolder() + L"res//systemset.ini");
  EXPECT_EQ(ReadSetting(L"Setting", L"screentoggle", L"0"), L"0");  // no file yet
  std::filesystem::create_directories(ResFolder());
  testsupport::WriteBytes(ResFolder() / "systemset.ini", *platform::FindResource("TEXT", "systemset.ini"));
  EXPECT_EQ(ReadSetting(L"Setting", L"screentoggle", L"0"), L"F10");
  // Section and key names match regardless of case, so "setting" and "FULLSCREEN" find the
  // fullscreen key of [Setting].
  EXPECT_EQ(ReadSetting(L"setting", L"FULLSCREEN", L"0"), L"F11");
  EXPECT_EQ(ReadSetting(L"Info", L"rem", L"1"), L"1");
  // [Setting] has no start key, so the caller's default comes back.
  EXPECT_EQ(ReadSetting(L"Setting", L"start", L"-1"), L"-1");
  EXPECT_EQ(ReadSetting(L"Start", L"firststart", L"0"), L"1");
}

TEST_F(SettingsTest, WritesIntoAnExistingResFolderOnly) {
  // Without res the write fails and creates no folder.
  EXPECT_FALSE(config::WriteSetting(L"Setting", L"start", L"1001"));
  EXPECT_FALSE(std::filesystem::exists(ResFolder()));
  std::filesystem::create_directories(ResFolder());
  testsupport::WriteBytes(ResFolder() / "systemset.ini", "[setting]\r\nautologin=0\r\n");
  EXPECT_TRUE(config::WriteSetting(L"Setting", L"start", L"1001"));
  EXPECT_EQ(ReadSetting(L"Setting", L"start", L"-1"), L"1001");
  // The key is appended to the existing section, and the header keeps its lower-case spelling.
  EXPECT_EQ(testsupport::ReadBytes(ResFolder() / "systemset.ini"), "[setting]\r\nautologin=0\r\nstart=1001\r\n");
}

}  // namespace
