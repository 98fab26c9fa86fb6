/*
 * Tests the update's file helpers: the MD5 text of a file's whole content, the version text a file
 * yields, and when a folder counts as empty. Each test works in its own TempFolder, writes files
 * with WriteBytes and passes paths as folder / name.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "update/FileUtils.h"

namespace {

using testsupport::TempFolder;
using testsupport::WriteBytes;

TEST(GetFileMd5, HashesTheWholeFileInLowercaseHex) {
  TempFolder folder;
  struct Case {
    std::string content;
    std::wstring md5;
  };
  // The sizes are 0, 3 and 3 << 20 = 3,145,728 bytes, so a multi-megabyte file must hash in full
  // and not just a prefix.
  Case const cases[] = {{"", L"d41d8cd98f00b204e9800998ecf8427e"},
                        {"abc", L"900150983cd24fb0d6963f7d28e17f72"},
                        {std::string(3 << 20, 'a'), L"6a11a8872b36343799a15617bea78cef"}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.content.size());
    // Every case rewrites the same file "f", so each hash covers only that case's content.
    WriteBytes(folder.path() / "f", c.content);
    std::wstring text;
    EXPECT_TRUE(update::GetFileMd5(folder / "f", text));
    EXPECT_EQ(text, c.md5);
  }
}

TEST(GetFileMd5, LeavesTheTextAloneWhenTheFileCannotBeRead) {
  TempFolder folder;
  std::wstring text = L"kept";
  EXPECT_FALSE(update::GetFileMd5(folder / "missing", text));
  std::filesystem::create_directory(folder.path() / "dir");
  // An existing directory fails just like a missing path, and neither failure changes text.
  EXPECT_FALSE(update::GetFileMd5(folder / "dir", text));
  EXPECT_EQ(text, L"kept");
}

TEST(GetFileVersionText, GivesEmptyNoneOrTheVersion) {
  TempFolder folder;
  WriteBytes(folder.path() / "text", "not a program");
  EXPECT_EQ(update::GetFileVersionText(folder / "missing"), L"");
  // A readable file that is no program gives kNoVersionText, while a missing file gives an empty
  // string.
  EXPECT_EQ(update::GetFileVersionText(folder / "text"), update::kNoVersionText);
  EXPECT_EQ(update::GetFileVersionText(L"" VX_PROGRAM_WITHOUT_NOTE), L"None VerSion Supprot");
  EXPECT_EQ(update::GetFileVersionText(L"" VX_PROGRAM), L"" VX_VERSION_TEXT);
}

TEST(IsFolderEmpty, SeesOnlyDotEntriesAsEmpty) {
  TempFolder folder;
  EXPECT_TRUE(update::IsFolderEmpty(folder / "missing"));
  EXPECT_TRUE(update::IsFolderEmpty(folder / ""));
  std::filesystem::create_directory(folder.path() / "sub");
  EXPECT_FALSE(update::IsFolderEmpty(folder / ""));
  EXPECT_TRUE(update::IsFolderEmpty(folder / "sub"));
  // A dot-named file still makes the folder non-empty, so only the folder's own dot entries are
  // ignored.
  WriteBytes(folder.path() / "sub" / ".hidden", "");
  EXPECT_FALSE(update::IsFolderEmpty(folder / "sub"));
}

}  // namespace
