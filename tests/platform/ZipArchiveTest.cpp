/*
 * Tests how ZIP member names are mapped to paths, and how members are extracted from archives that
 * MakeZip builds in memory. SafeMemberPath turns each name into a relative path, and ExtractMember
 * writes the member under a base folder. The extraction tests check three things: hostile names
 * stay inside the base folder, an existing file takes the member's content, time and plain
 * permissions, and a damaged member or a missing base leaves the old files untouched. FilesBelow
 * lists the resulting tree so that each test can compare the whole of it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <filesystem>
#include <set>

#include "TempFolder.h"
#include "ZipBuilder.h"
#include "platform/Text.h"
#include "platform/ZipArchive.h"

namespace {

namespace fs = std::filesystem;
using testsupport::MakeZip;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;
using testsupport::ZipMember;

TEST(SafeMemberPath, KeepsEveryNameBelowTheBaseFolder) {
  struct Case {
    std::wstring_view name, path;
  };
  // Parent steps are dropped instead of climbing. For "a/../../b/c", the first ".." removes "a",
  // the second has nothing left to remove, and the result is "b/c". Leading slashes and a
  // letter-colon drive prefix are stripped, and backslashes split parts just like slashes. "." and
  // empty parts vanish. "1:x" and "..foo" stay because they are ordinary names.
  static constexpr Case kCases[] = {
      {L"systemset.ini", L"systemset.ini"},
      {L"a/b/c.txt", L"a/b/c.txt"},
      {L"../outside", L"outside"},
      {L"a/../../b/c", L"b/c"},
      {L"x/..\\..\\y", L"y"},
      {L"/etc/passwd", L"etc/passwd"},
      {L"//server/share/f", L"server/share/f"},
      {L"C:\\Windows\\win.ini", L"Windows/win.ini"},
      {L"c:/x", L"x"},
      {L"C:", L""},
      {L"1:x", L"1:x"},
      {L"./a//b/./c", L"a/b/c"},
      {L"..foo/x..", L"..foo/x.."},
      {L"dir/", L"dir"},
      {L"..", L""},
      {L"a/..", L""},
      {L"/", L""},
      {L"", L""},
  };
  for (auto const& c : kCases) {
    // SCOPED_TRACE takes narrow text, hence the UTF-8 conversion.
    SCOPED_TRACE(platform::ToUtf8(c.name));
    EXPECT_EQ(platform::SafeMemberPath(c.name), c.path);
  }
}

// Every file below `root`, relative to it.
std::set<std::string> FilesBelow(fs::path const& root) {
  std::set<std::string> files;
  for (auto const& entry : fs::recursive_directory_iterator(root))
    files.insert(fs::relative(entry.path(), root).string() + (entry.is_directory() ? "/" : ""));
  return files;
}

TEST(ZipArchive, ExtractsAHostileArchiveOnlyBelowTheBaseFolder) {
  TempFolder folder;
  fs::create_directories(folder.path() / "base" / "res");
  // The tests below refer to members by their position in this list.
  std::string const archive = MakeZip({{.name = "../outside.txt", .content = "1"},
                                       {.name = "/absolute.txt", .content = "2"},
                                       {.name = "C:\\drive.txt", .content = "3"},
                                       {.name = "sub/../../../up.txt", .content = "4"},
                                       {.name = "..\\..\\back.txt", .content = "5"},
                                       {.name = "a/b/deep.txt", .content = "6"},
                                       {.name = "folder/", .content = ""},
                                       {.name = "..", .content = "7"},
                                       {.name = "设置.ini", .content = "8"}});
  auto const zip = platform::OpenZipArchive(archive);
  ASSERT_TRUE(zip);
  ASSERT_EQ(zip->MemberCount(), 9u);
  EXPECT_EQ(zip->MemberName(8), L"设置.ini");
  EXPECT_TRUE(zip->IsFolder(6));
  EXPECT_FALSE(zip->IsFolder(5));
  std::wstring const base = folder / "base/res";
  for (std::size_t i = 0; i < zip->MemberCount(); ++i) {
    SCOPED_TRACE(i);
    // Only member 7, "..", maps to an empty path and is refused; every other name extracts.
    EXPECT_EQ(zip->ExtractMember(i, base), i != 7);
  }
  // Every escaping name ends up directly inside base/res, and nothing appears beside "base" or
  // above it.
  EXPECT_EQ(FilesBelow(folder.path()),
            (std::set<std::string>{"base/", "base/res/", "base/res/outside.txt", "base/res/absolute.txt",
                                   "base/res/drive.txt", "base/res/up.txt", "base/res/back.txt",
                                   "base/res/a/", "base/res/a/b/", "base/res/a/b/deep.txt",
                                   "base/res/folder/", "base/res/设置.ini"}));
  EXPECT_EQ(ReadBytes(folder.path() / "base/res/a/b/deep.txt"), "6");
}

TEST(ZipArchive, ReplacesAFileWithTheMembersContentTimeAndPlainPermissions) {
  TempFolder folder;
  WriteBytes(folder.path() / "f.txt", "old and longer");
  ::chmod((folder.path() / "f.txt").c_str(), 04777);
  ZipMember const member{.name = "f.txt",
                         .content = "new",
                         .year = 2016,
                         .month = 8,
                         .day = 18,
                         .hour = 9,
                         .minute = 57,
                         .second = 20};
  std::string const archive = MakeZip({member});
  auto const zip = platform::OpenZipArchive(archive);
  ASSERT_TRUE(zip);
  // `folder / ""` makes the temporary folder itself the base.
  ASSERT_TRUE(zip->ExtractMember(0, folder / ""));
  EXPECT_EQ(ReadBytes(folder.path() / "f.txt"), "new");
  struct stat info {};
  ASSERT_EQ(::stat((folder.path() / "f.txt").c_str(), &info), 0);
  // The file's modification time is the member's stored date and time, as StampOf computes it.
  EXPECT_EQ(info.st_mtime, testsupport::StampOf(member));
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST(ZipArchive, RefusesDamageAndLeavesTheOldFile) {
  TempFolder folder;
  EXPECT_EQ(platform::OpenZipArchive("not a zip archive at all"), nullptr);
  WriteBytes(folder.path() / "f.txt", "old");
  // The damage is in the member, so the archive still opens and the failure shows only when
  // extracting.
  std::string const archive = MakeZip({{.name = "f.txt", .content = "new", .damaged = true}});
  auto const zip = platform::OpenZipArchive(archive);
  ASSERT_TRUE(zip);
  platform::Error error;
  EXPECT_FALSE(zip->ExtractMember(0, folder / "", &error));
  EXPECT_NE(error.message.find("damaged"), std::string::npos) << error.message;
  // A base folder that does not exist is not created; the next check finds only the original file.
  EXPECT_FALSE(zip->ExtractMember(0, folder / "missing"));
  EXPECT_EQ(FilesBelow(folder.path()), std::set<std::string>{"f.txt"});
  // The failed extraction left neither a partial file nor a changed one.
  EXPECT_EQ(ReadBytes(folder.path() / "f.txt"), "old");
}

}  // namespace
