/*
 * Checks the brand string table: parsing its text form, ending values at the first NUL, the
 * built-in entries, and a branding file named by DIDUDA_VX_BRANDING replacing them. It also checks
 * that the data folder is computed once and kept.
 */
#include <cstdlib>
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "config/BrandStrings.h"
#include "config/DataFolder.h"

namespace {

using config::LoadBrandString;

TEST(ParseStringTable, ReadsNumbersTextsAndEscapes) {
  // Comment lines, blank lines, a line with no tab and a non-numeric number are all skipped, and
  // CRLF endings are accepted. An empty text after the tab still counts, which leaves four
  // entries.
  auto const table = config::ParseStringTable(
      "# comment\r\n102\t《霜鼎》\r\n\n114\thttp://h/login/\\0\\0\\0\n118\t/a\\\\b\\tc\\n\\q\nbad line\n12x\tno\n"
      "120\t\n");
  EXPECT_EQ(table.size(), 4u);
  EXPECT_EQ(table.at(102), L"《霜鼎》");
  // Each \0 becomes a NUL: 15 characters of address plus 3 NULs make 18.
  EXPECT_EQ(table.at(114), std::wstring(L"http://h/login/\0\0\0", 18));
  // An unknown escape such as \q keeps its backslash.
  EXPECT_EQ(table.at(118), L"/a\\b\tc\n\\q");
  EXPECT_EQ(table.at(120), L"");
}

TEST(ValueText, EndsAtTheFirstNul) {
  EXPECT_EQ(config::ValueText(std::wstring(L"abc\0def\0\0", 9)), L"abc");
  EXPECT_EQ(config::ValueText(L"abc"), L"abc");
}

TEST(LoadBrandString, BuiltInTableHasTheDemoBrandingAndPaddedLoginAddress) {
  EXPECT_EQ(LoadBrandString(config::IDS_PRODUCT_NAME), L"《霜鼎》加强版");
  EXPECT_EQ(LoadBrandString(config::IDS_SETTINGS_FILE), L"res//systemset.ini");
  // The login address fills 29 characters of its 48-character slot.
  EXPECT_EQ(LoadBrandString(config::IDS_LOGIN_URL), L"http://127.0.0.1:47810/login/");
  EXPECT_EQ(LoadBrandString(config::IDS_INSTALL_SUBPATH), L"/" + LoadBrandString(config::IDS_DATA_FOLDER) + L"/");
  // An unknown number and a negative one both give empty text.
  EXPECT_EQ(LoadBrandString(150), L"");
  EXPECT_EQ(LoadBrandString(-1), L"");
}

TEST(LoadBrandString, ABrandingFileReplacesTheWholeTable) {
  testsupport::TempFolder folder;
  testsupport::WriteBytes(folder.path() / "brand.txt", "107\tOther Title\n114\thttp://127.0.0.1:9/login/\\0\\0\n");
  ::setenv("DIDUDA_VX_BRANDING", (folder.path() / "brand.txt").c_str(), 1);
  config::ReloadBrandStrings();
  EXPECT_EQ(LoadBrandString(config::IDS_APP_TITLE), L"Other Title");
  // The loaded value stops at the first NUL, as ValueText does.
  EXPECT_EQ(LoadBrandString(config::IDS_LOGIN_URL), L"http://127.0.0.1:9/login/");
  // Entries the file lacks are empty, not taken from the built-in table.
  EXPECT_EQ(LoadBrandString(config::IDS_PRODUCT_NAME), L"");
  // A file that cannot be read leaves the built-in table in force.
  ::setenv("DIDUDA_VX_BRANDING", (folder.path() / "missing.txt").c_str(), 1);
  config::ReloadBrandStrings();
  EXPECT_EQ(LoadBrandString(config::IDS_PRODUCT_NAME), L"《霜鼎》加强版");
  ::unsetenv("DIDUDA_VX_BRANDING");
  // Goes back to the built-in table for the tests that follow.
  config::ReloadBrandStrings();
}

TEST(GetDataFolder, IsBelowTheApplicationDataFolderAndKept) {
  std::wstring const expected = std::filesystem::path(std::getenv("XDG_DATA_HOME")).wstring() + L"/kelvogo/dorn/";
  EXPECT_EQ(config::GetDataFolder(), expected);
  ::setenv("XDG_DATA_HOME", "/elsewhere", 1);
  // The folder was fixed by an earlier call, so changing XDG_DATA_HOME afterwards does not move
  // it.
  EXPECT_EQ(config::GetDataFolder(), expected);
  ::setenv("XDG_DATA_HOME", std::filesystem::path(expected).parent_path().parent_path().parent_path().c_str(), 1);
}

}  // namespace
