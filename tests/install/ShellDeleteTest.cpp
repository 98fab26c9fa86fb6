// Deleting launcher entries and folders where the file system has no trash (a tmpfs).
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>

#include "SwapOnOpen.h"
#include "TempFolder.h"
#include "install/ShellDelete.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace {

std::wstring Wide(fs::path const& path) {
  return platform::FromUtf8(path.string());
}

class NoTrash : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(m_mount);
    if (::mount("tmpfs", m_mount.c_str(), "tmpfs", 0, "size=1m") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here";
    m_mounted = true;
  }
  void TearDown() override {
    if (m_mounted) ::umount2(m_mount.c_str(), MNT_DETACH);
  }

  testsupport::TempFolder m_home;
  fs::path m_mount = m_home.path() / "no-trash";
  bool m_mounted = false;
};

// Entries and folders go for good, with a line on the debug channel; a link inside goes, its target stays.
TEST_F(NoTrash, DeletesForGoodWhatTheTrashRefuses) {
  fs::path const entry = m_mount / "游戏.desktop";
  fs::path const folder = m_mount / "res";
  fs::path const outside = m_home.path() / "kept.txt";
  testsupport::WriteBytes(entry, "[Desktop Entry]\n");
  fs::create_directories(folder / "inner");
  testsupport::WriteBytes(folder / "inner" / "update.log", "a line\n");
  testsupport::WriteBytes(outside, "kept");
  fs::create_symlink(outside, folder / "link");
  fs::create_directory_symlink(m_home.path(), folder / "folder-link");

  testing::internal::CaptureStderr();
  bool const entryGone = install::DeleteFolderAndNotify(Wide(entry));
  bool const folderGone = install::DeleteFolderAndNotify(Wide(folder));
  bool const missing = install::DeleteFolderAndNotify(Wide(m_mount / "missing"));
  std::string const lines = testing::internal::GetCapturedStderr();

  EXPECT_TRUE(entryGone);
  EXPECT_TRUE(folderGone);
  EXPECT_FALSE(missing);
  EXPECT_FALSE(fs::exists(fs::symlink_status(entry)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
  EXPECT_EQ(testsupport::ReadBytes(outside), "kept");
  EXPECT_NE(lines.find("deleted for good (no trash took it): " + entry.string()), std::string::npos) << lines;
  EXPECT_NE(lines.find("deleted for good (no trash took it): " + folder.string()), std::string::npos)
      << lines;
  EXPECT_EQ(lines.find("missing"), std::string::npos) << lines;
}

// A folder inside swapped for a link to another folder while the delete walks the tree: the link goes, what
// it points at stays.
TEST_F(NoTrash, NeverFollowsAFolderSwappedForALinkOnTheWay) {
  fs::path const folder = m_mount / "res";
  fs::path const elsewhere = m_home.path() / "elsewhere";
  fs::create_directories(folder / "inner");
  testsupport::WriteBytes(folder / "inner" / "update.log", "a line\n");
  fs::create_directories(elsewhere);
  testsupport::WriteBytes(elsewhere / "precious", "kept");
  testsupport::SwapForLinkWhenOpened(folder / "inner", m_mount / "moved-inner", elsewhere);

  testing::internal::CaptureStderr();
  bool const gone = install::DeleteFolderAndNotify(Wide(folder));
  testing::internal::GetCapturedStderr();

  EXPECT_TRUE(testsupport::Swapped());
  EXPECT_EQ(testsupport::ReadBytes(elsewhere / "precious"), "kept");
  EXPECT_TRUE(gone);
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
}

}  // namespace
