/*
 * Tests unpacking the default data archive built into the program into the data folder's res
 * subfolder. A first unpacking writes the settings file and the uninstall icon with the archive's
 * time stamp. It then adds start=1001 to the settings, which marks the work as done. An existing
 * settings file is kept, the icon is replaced and a leftover data.zip is removed. Once start reads
 * 1001, nothing is unpacked. UnpackArchive is also called directly with built archives: damaged
 * ones, and ones whose member names point outside res.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "InstallFixture.h"
#include "TempFolder.h"
#include "ZipBuilder.h"
#include "config/Settings.h"
#include "install/DefaultData.h"

namespace installtest {
namespace {

using testsupport::ReadBytes;
using testsupport::WriteBytes;

// VX_SOURCE_DIR comes from the build, so this is the settings file as it sits in the source tree's
// res folder.
std::string const kDefaultSettings = ReadBytes(VX_SOURCE_DIR "/res/systemset.ini");

class ExtractDefaultData : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    // The base SetUp deletes kelvogo, so the data folder is made again here, but without res.
    fs::create_directories(DataFolder());
  }
  static fs::path Icon() { return DataFolder() / "res" / "uninstall.ico"; }
  static void Extract() { install::ExtractDefaultData(DataFolder().wstring()); }
};

TEST_F(ExtractDefaultData, UnpacksTheBuiltInArchiveWithItsTimeStamps) {
  Extract();
  std::string expected = kDefaultSettings;
  // start=1001 goes in just before [Start], which puts it at the end of the [Setting] section.
  expected.insert(expected.find("[Start]"), "start=1001\r\n");
  EXPECT_EQ(ReadBytes(Settings()), expected);
  std::string const icon = ReadBytes(Icon());
  ASSERT_EQ(icon.size(), 1150u);
  EXPECT_EQ(icon.substr(0, 8), std::string("\0\0\1\0\1\0\x10\x10", 8));
  // The build stamps both members with one fixed time.
  testsupport::ZipMember const packed{
      .name = "", .content = "", .year = 2016, .month = 8, .day = 18, .hour = 9, .minute = 57, .second = 20};
  struct stat info {};
  ASSERT_EQ(::stat(Icon().c_str(), &info), 0);
  // The icon's modification time must equal the time StampOf derives from the archive's fixed
  // stamp, not the time of unpacking.
  EXPECT_EQ(info.st_mtime, testsupport::StampOf(packed));
}

TEST_F(ExtractDefaultData, KeepsTheSettingsReplacesTheIconAndDropsDataZip) {
  fs::create_directories(DataFolder() / "res");
  WriteBytes(Settings(), "[Setting]\r\nfullscreen=F8\r\n");
  WriteBytes(Icon(), "old icon");
  WriteBytes(DataFolder() / "res" / "data.zip", "leftover");
  Extract();
  // The player's settings stay as they were, with start=1001 added after their last line in
  // [Setting].
  EXPECT_EQ(ReadBytes(Settings()), "[Setting]\r\nfullscreen=F8\r\nstart=1001\r\n");
  EXPECT_EQ(ReadBytes(Icon()).size(), 1150u);
  EXPECT_FALSE(fs::exists(DataFolder() / "res" / "data.zip"));
}

TEST_F(ExtractDefaultData, UnpacksNothingOnceStartSays1001) {
  fs::create_directories(DataFolder() / "res");
  // Section and key match regardless of case, and a value with blanks around it still counts as
  // 1001, so the file, the icon and data.zip are all left alone.
  WriteBytes(Settings(), "[setting]\r\nSTART= 1001 \r\n");
  WriteBytes(DataFolder() / "res" / "data.zip", "leftover");
  Extract();
  EXPECT_FALSE(fs::exists(Icon()));
  EXPECT_TRUE(fs::exists(DataFolder() / "res" / "data.zip"));
  EXPECT_EQ(ReadBytes(Settings()), "[setting]\r\nSTART= 1001 \r\n");
}

// A member that could not be written is unpacked again at the next start: only a complete unpacking is
// marked as done.
TEST_F(ExtractDefaultData, MarksTheDefaultsUnpackedOnlyWhenEveryMemberWasWritten) {
  // A folder at the icon's path makes that member fail. The settings are still written but not
  // marked, so once the folder is gone the next Extract unpacks again and adds start=1001.
  fs::create_directories(Icon() / "in the way");
  Extract();
  EXPECT_TRUE(fs::is_directory(Icon()));
  EXPECT_EQ(ReadBytes(Settings()), kDefaultSettings);
  fs::remove_all(Icon());
  Extract();
  EXPECT_EQ(ReadBytes(Icon()).size(), 1150u);
  EXPECT_NE(ReadBytes(Settings()).find("start=1001\r\n"), std::string::npos);
}

TEST_F(ExtractDefaultData, LeavesOutWhatCannotBeExtracted) {
  fs::create_directories(DataFolder() / "res");
  std::string const archive =
      testsupport::MakeZip({{.name = "uninstall.ico", .content = "x", .damaged = true},
                            {.name = "..", .content = "nothing left of the name"}});
  // A damaged member, a name that is only "..", or bytes that are not an archive at all each give
  // false and leave res empty.
  EXPECT_FALSE(install::UnpackArchive(archive, (DataFolder() / "res").wstring()));
  EXPECT_FALSE(install::UnpackArchive("not an archive", (DataFolder() / "res").wstring()));
  EXPECT_TRUE(fs::is_empty(DataFolder() / "res"));
}

TEST_F(ExtractDefaultData, KeepsAHostileArchiveInsideRes) {
  fs::create_directories(DataFolder() / "res");
  WriteBytes(Settings(), "players own");
  // The settings file keeps the player's text. The backslash name ends up as res/escaped.txt and
  // the absolute name as res/tmp/absolute.txt.
  std::string const archive = testsupport::MakeZip({{.name = "../systemset.ini", .content = "replaced"},
                                                    {.name = "..\\..\\..\\escaped.txt", .content = "e"},
                                                    {.name = "/tmp/absolute.txt", .content = "a"}});
  install::UnpackArchive(archive, (DataFolder() / "res").wstring());
  EXPECT_EQ(ReadBytes(Settings()), "players own");
  std::set<std::string> files;
  // Every path below application data is listed, so any file written outside res would show up in
  // the set.
  for (auto const& entry : fs::recursive_directory_iterator(AppData()))
    files.insert(fs::relative(entry.path(), AppData()).string());
  EXPECT_EQ(files, (std::set<std::string>{"kelvogo", "kelvogo/dorn", "kelvogo/dorn/res",
                                          "kelvogo/dorn/res/systemset.ini", "kelvogo/dorn/res/escaped.txt",
                                          "kelvogo/dorn/res/tmp", "kelvogo/dorn/res/tmp/absolute.txt"}));
}

}  // namespace
}  // namespace installtest
