// The trash, change notification and the machine-wide uninstall list.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <filesystem>

#include "TempFolder.h"
#include "platform/Ini.h"
#include "platform/KnownFolders.h"
#include "platform/ShellNotify.h"
#include "platform/Text.h"
#include "platform/Trash.h"
#include "platform/UninstallList.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

// Where the trash keeps moved items; the sibling info folder holds one .trashinfo file per item.
fs::path TrashFiles() {
  return fs::path(platform::GetAppDataFolder()) / "Trash" / "files";
}

TEST(MoveToTrash, MovesFilesAndWholeFoldersWhereTheyCanBeRestored) {
  TempFolder folder;
  WriteBytes(folder.path() / "entry.desktop", "e");
  fs::create_directories(folder.path() / "res" / "sub");
  WriteBytes(folder.path() / "res" / "sub" / "systemset.ini", "s");
  ASSERT_TRUE(platform::MoveToTrash(folder / "entry.desktop"));
  ASSERT_TRUE(platform::MoveToTrash(folder / "res"));
  // The folder is empty only if the file and the whole res tree were moved, not copied.
  EXPECT_TRUE(fs::is_empty(folder.path()));
  EXPECT_EQ(ReadBytes(TrashFiles() / "entry.desktop"), "e");
  EXPECT_EQ(ReadBytes(TrashFiles() / "res" / "sub" / "systemset.ini"), "s");
  std::string const info = ReadBytes(TrashFiles().parent_path() / "info" / "res.trashinfo");
  // The info record, named after the item, gives its original absolute path.
  EXPECT_NE(info.find("Path=" + (folder.path() / "res").string()), std::string::npos) << info;
}

TEST(MoveToTrash, FailsForMissingAndRelativePaths) {
  TempFolder folder;
  platform::Error error;
  EXPECT_FALSE(platform::MoveToTrash(folder / "missing", &error));
  EXPECT_FALSE(error.message.empty());
  EXPECT_FALSE(platform::MoveToTrash(L""));
  EXPECT_FALSE(platform::MoveToTrash(L"relative"));
}

TEST(NotifyFolderChanged, SetsTheFoldersTimeToNow) {
  TempFolder folder;
  // The time is first set two days back, so a success must move it forward; before allows one
  // second for timestamp rounding.
  fs::last_write_time(folder.path(), fs::file_time_type::clock::now() - std::chrono::hours(48));
  auto const before = fs::file_time_type::clock::now() - std::chrono::seconds(1);
  // folder / "" yields the path with a trailing slash, which is accepted.
  ASSERT_TRUE(platform::NotifyFolderChanged(folder / ""));
  EXPECT_GE(fs::last_write_time(folder.path()), before);
  EXPECT_FALSE(platform::NotifyFolderChanged(folder / "missing"));
}

TEST(UninstallList, KeepsOneRecordFilePerKey) {
  // Each key maps to its own file, named key.ini, in the list folder.
  EXPECT_EQ(platform::GetUninstallRecordPath(L"k"), platform::GetUninstallListFolder() + L"/k.ini");
  // The folder is cleared so that the first create reports kCreatedNew and the second
  // kOpenedExisting.
  fs::remove_all(platform::GetUninstallListFolder());
  ASSERT_TRUE(platform::OpenUninstallListForWriting());
  EXPECT_EQ(platform::CreateUninstallRecord(L"汐岚网《霜鼎》加强版"),
            platform::RecordDisposition::kCreatedNew);
  EXPECT_EQ(platform::CreateUninstallRecord(L"汐岚网《霜鼎》加强版"),
            platform::RecordDisposition::kOpenedExisting);
  ASSERT_TRUE(platform::SetUninstallValue(L"汐岚网《霜鼎》加强版", L"Path", L"/p/diduda-vx"));
  std::wstring const record = platform::GetUninstallRecordPath(L"汐岚网《霜鼎》加强版");
  // The value is stored in a section named after the key, so the ordinary profile reader finds it.
  EXPECT_EQ(platform::GetPrivateProfileString(L"汐岚网《霜鼎》加强版", L"Path", L"", record),
            L"/p/diduda-vx");
  for (std::wstring const key : {L"", L"..", L"a/b"}) {
    // Keys that are empty, that are "..", or that contain a slash are refused by create, set and
    // delete alike.
    EXPECT_EQ(platform::CreateUninstallRecord(key), std::nullopt);
    EXPECT_FALSE(platform::SetUninstallValue(key, L"Path", L"x"));
    EXPECT_FALSE(platform::DeleteUninstallRecord(key));
  }
  EXPECT_TRUE(platform::DeleteUninstallRecord(L"汐岚网《霜鼎》加强版"));
  EXPECT_FALSE(fs::exists(platform::ToUtf8(record)));
  // A second delete finds no record and fails.
  EXPECT_FALSE(platform::DeleteUninstallRecord(L"汐岚网《霜鼎》加强版"));
}

TEST(UninstallList, LivesInARootOnlyFolderUnlessRedirected) {
  // The current redirect is saved and restored at the end, so the rest of the run sees the same
  // folder.
  std::string const redirected = std::getenv("DIDUDA_VX_UNINSTALL_DIR");
  TempFolder folder;
  WriteBytes(folder.path() / "file", "");
  ::setenv("DIDUDA_VX_UNINSTALL_DIR", (folder.path() / "file" / "uninstall").c_str(), 1);
  EXPECT_FALSE(platform::OpenUninstallListForWriting());
  ::setenv("DIDUDA_VX_UNINSTALL_DIR", "relative/folder", 1);
  // A relative redirect is ignored and the default folder is returned.
  EXPECT_EQ(platform::GetUninstallListFolder(), L"/var/lib/diduda-vx/uninstall");
  ::setenv("DIDUDA_VX_UNINSTALL_DIR", redirected.c_str(), 1);
}

}  // namespace
