#include <gtest/gtest.h>

#include "InstallFixture.h"
#include "Processes.h"
#include "TempFolder.h"
#include "install/ConfirmPrompt.h"
#include "install/FirstStart.h"
#include "install/Footprint.h"
#include "install/Uninstall.h"
#include "platform/KnownFolders.h"
#include "platform/Text.h"
#include "platform/UninstallList.h"

namespace installtest {
namespace {

using testsupport::ReadBytes;
using testsupport::WriteBytes;

// A whole installation (its entries point at this test program's installed copy) with the real program
// beside it, which the uninstall runs from (so that the uninstall copy made from it runs the real
// cleanup), plus a cache folder and an update log.
class Uninstall : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    install::EnsureInstalled();
    fs::copy_file(VX_PROGRAM, Program());
    fs::create_directories(AppData() / "cache");
    WriteBytes(AppData() / "cache" / "vxdorntmp.exe", "a downloaded update");
    WriteBytes(DataFolder() / "res" / "update.log", "log");
    fs::create_directories(DataFolder() / "slots" / "2" / "webdata");
    WriteBytes(DataFolder() / "slots" / "2" / "webdata" / "cookies.sqlite", "a second account's login");
    WriteBytes(DataFolder() / "slots" / "2.lock", "");
  }
  void TearDown() override { install::SetConfirmPrompt(nullptr); }

  static fs::path Program() { return DataFolder() / "diduda-vx"; }
  static fs::path UninstallCopy() { return AppData() / "cache" / "vxtstmpu.exe"; }

  // Answers the confirmation with `answer` and records what was asked.
  void AnswerWith(int answer) {
    install::SetConfirmPrompt([this, answer](std::wstring const& text, std::wstring const& title) {
      m_asked += platform::ToUtf8(title) + ": " + platform::ToUtf8(text) + "\n";
      return answer;
    });
  }
  std::string m_asked;
};

TEST_F(Uninstall, CancelChangesNothing) {
  auto const before = Snapshot(AppData());
  auto const desktop = Snapshot(Desktop());
  for (int answer : {install::IDCANCEL, 0, -1}) {
    AnswerWith(answer);
    install::RunUninstallConfirmFor(Program().wstring());
  }
  std::string const question = "卸载: 您是否确认卸载《霜鼎》加强版？\n";
  EXPECT_EQ(m_asked, question + question + question);
  EXPECT_EQ(Snapshot(AppData()), before);
  EXPECT_EQ(Snapshot(Desktop()), desktop);
  EXPECT_EQ(MachineValue("Path"), Installed().string());
}

TEST_F(Uninstall, OkHandsOverToACopyThatRemovesTheFootprint) {
  AnswerWith(install::IDOK);
  install::RunUninstallConfirmFor(Program().wstring());
  EXPECT_EQ(ReadBytes(UninstallCopy()), ReadBytes(VX_PROGRAM));
  EXPECT_FALSE(fs::exists(MachineRecord()));
  // The copy runs on its own; removing the emptied menu folders is its last step.
  ASSERT_TRUE(testsupport::WaitUntil([] { return !fs::exists(MakerMenu()); }));

  EXPECT_FALSE(fs::exists(Program()));
  EXPECT_FALSE(fs::exists(TrashFiles() / "diduda-vx"));
  for (std::string const name :
       {"kelvogo《霜鼎》加强版.desktop", "《霜鼎》加强版.desktop", "卸载-《霜鼎》加强版.desktop", "kelvo"})
    EXPECT_TRUE(fs::exists(TrashFiles() / name)) << name;
  EXPECT_EQ(ReadBytes(TrashFiles() / "res" / "update.log"), "log");
  EXPECT_TRUE(fs::exists(TrashFiles() / "res" / "systemset.ini"));
  EXPECT_FALSE(fs::exists(DataFolder() / "slots")) << "no login slot of a further copy is left behind";
  EXPECT_EQ(ReadBytes(TrashFiles() / "slots" / "2" / "webdata" / "cookies.sqlite"), "a second account's login");
  // What stays: the data folder, the cache with the uninstall copy and the update, the per-user entry.
  EXPECT_TRUE(fs::is_directory(DataFolder()));
  EXPECT_TRUE(fs::exists(Installed())) << "a copy of another name in the data folder stays";
  EXPECT_EQ(ReadBytes(AppData() / "cache" / "vxdorntmp.exe"), "a downloaded update");
  EXPECT_EQ(ProfileValue("Path"), Installed().string());
}

// The session's autostart entry goes with the menu entries, whatever the settings say.
TEST_F(Uninstall, CleanupRemovesTheAutostartEntry) {
  fs::path const autostart = fs::path(platform::ToUtf8(platform::GetAutostartFolder())) / "《霜鼎》加强版.desktop";
  fs::create_directories(autostart.parent_path());
  WriteBytes(autostart, ReadBytes(LauncherEntry()));
  install::RunUninstallCleanup(L"-u " + Program().wstring());
  EXPECT_FALSE(fs::exists(autostart));
  EXPECT_FALSE(fs::exists(LauncherEntry()));
}

TEST_F(Uninstall, CleanupKeepsMenuFoldersThatHoldOtherFiles) {
  WriteBytes(ProductMenu() / "other.desktop", "");
  install::RunUninstallCleanup(L"-u " + Program().wstring());
  EXPECT_EQ(Snapshot(MakerMenu()).size(), 2u);
  EXPECT_TRUE(fs::exists(ProductMenu() / "other.desktop"));
  EXPECT_FALSE(fs::exists(LauncherEntry()));
  EXPECT_FALSE(fs::exists(UninstallEntry()));
}

TEST_F(Uninstall, CleanupRemovesTheCopyItWasGivenAndOnlyAProgramFile) {
  testsupport::TempFolder elsewhere;
  fs::copy_file(VX_PROGRAM, elsewhere.path() / "diduda-vx");
  fs::create_directories(elsewhere.path() / "res");
  install::RunUninstallCleanup(L"-u " + (elsewhere / "diduda-vx"));
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  EXPECT_TRUE(fs::exists(Program()));
  EXPECT_TRUE(fs::exists(Settings()));

  // A path after "-u" that names anything but a copy of the program: the file stays.
  WriteBytes(elsewhere.path() / "notes.txt", "mine");
  install::RunUninstallCleanup(L"-u " + (elsewhere / "notes.txt"));
  EXPECT_EQ(ReadBytes(elsewhere.path() / "notes.txt"), "mine");
}

TEST_F(Uninstall, TheRealProgramRunsTheCleanupFromItsCommandLine) {
  std::string output;
  ASSERT_EQ(testsupport::RunAndWait(
                {"bash", "-c", "exec -a \"$1\" \"$0\"", VX_PROGRAM, "-u " + Program().string()}, &output),
            0)
      << output;
  EXPECT_FALSE(fs::exists(Program()));
  EXPECT_FALSE(fs::exists(DataFolder() / "res"));
  EXPECT_FALSE(fs::exists(DesktopEntry()));
  EXPECT_TRUE(fs::exists(TrashFiles() / "res"));
}

}  // namespace
}  // namespace installtest
