#include <gtest/gtest.h>
#include <sys/stat.h>
#include <algorithm>
#include <vector>

#include "InstallFixture.h"
#include "Processes.h"
#include "TempFolder.h"
#include "VersionedCopy.h"
#include "config/Settings.h"
#include "install/FirstStart.h"
#include "install/Footprint.h"
#include "platform/Process.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "platform/UninstallList.h"

namespace installtest {
namespace {

using testsupport::CopyWithVersion;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

std::string const kRunning = platform::ToUtf8(platform::GetModuleFileName());

// The launchers show the program's icon from the icon theme and claim its window class; the uninstall
// entry has an icon file and no class.
std::string EntryText(std::string const& name, std::string const& arguments,
                      std::string const& iconFile = "") {
  bool const launcher = iconFile.empty();
  return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + InstallTest::Installed().string() +
         " " + arguments + "\nIcon=" + (launcher ? "diduda-vx" : iconFile) +
         "\nTerminal=false\nCategories=Game;\n" + (launcher ? "StartupWMClass=Diduda-vx\n" : "");
}

using FirstStart = InstallTest;

// The login starts the routine on a worker and waits for it before the update check; a second start while it
// runs adds nothing, and waiting without a start returns at once.
TEST_F(FirstStart, RunsOnAWorkerThatCanBeWaitedFor) {
  install::WaitForFirstStart();
  install::StartFirstStart();
  install::StartFirstStart();
  install::WaitForFirstStart();
  EXPECT_EQ(ReadBytes(Installed()), ReadBytes(kRunning));
  EXPECT_EQ(config::ReadSetting(L"Start", L"firststart", L""), L"0");
  EXPECT_TRUE(fs::exists(UninstallEntry()));
}

TEST_F(FirstStart, InstallsACopyStartedFromElsewhere) {
  install::EnsureInstalled();
  EXPECT_EQ(ReadBytes(Installed()), ReadBytes(kRunning));
  EXPECT_EQ(fs::status(Installed()).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  EXPECT_EQ(ReadBytes(DataFolder() / "res" / "uninstall.ico").size(), 1150u);
  EXPECT_EQ(config::ReadSetting(L"Setting", L"start", L""), L"1001");
  EXPECT_EQ(config::ReadSetting(L"Start", L"firststart", L""), L"0");
  EXPECT_EQ(config::ReadSetting(L"Setting", L"fullscreen", L""), L"F11");

  EXPECT_EQ(ReadBytes(DesktopEntry()), EntryText("kelvogo《霜鼎》加强版", "1"));
  EXPECT_EQ(ReadBytes(LauncherEntry()), EntryText("《霜鼎》加强版", "1"));
  EXPECT_EQ(ReadBytes(UninstallEntry()),
            EntryText("卸载-《霜鼎》加强版", "-u", (DataFolder() / "res" / "uninstall.ico").string()));
  for (fs::path const& entry : {DesktopEntry(), LauncherEntry(), UninstallEntry()}) {
    SCOPED_TRACE(entry);
    EXPECT_EQ(fs::status(entry).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    std::string output;
    EXPECT_EQ(testsupport::RunAndWait({DESKTOP_FILE_VALIDATE, entry.string()}, &output), 0) << output;
  }

  for (auto const& value : {MachineValue, ProfileValue}) {
    EXPECT_EQ(value("Path"), Installed().string());
    EXPECT_EQ(value("DisplayName"), "《霜鼎》加强版");
    EXPECT_EQ(value("Publisher"), "kelvogo");
    EXPECT_EQ(value("UninstallString"), "\"" + Installed().string() + "\" -u");
  }
}

// Every line of a desktop entry but its Exec line.
std::string WithoutExec(std::string const& text) {
  std::string out;
  for (size_t start = 0; start < text.size();) {
    size_t const end = std::min(text.find('\n', start), text.size() - 1) + 1;
    if (text.compare(start, 5, "Exec=") != 0) out += text.substr(start, end - start);
    start = end;
  }
  return out;
}

TEST_F(FirstStart, ThePlayersLauncherEntryTakesThePlaceOfThePackagedOne) {
  install::EnsureInstalled();
  // The package's menu entry, as the build made it for installing below share/applications.
  std::vector<fs::path> packaged;
  for (auto const& file : fs::recursive_directory_iterator(VX_PACKAGED_APPLICATIONS))
    if (file.is_regular_file()) packaged.push_back(file.path());
  ASSERT_EQ(packaged.size(), 1u);
  std::string output;
  EXPECT_EQ(testsupport::RunAndWait({DESKTOP_FILE_VALIDATE, packaged[0].string()}, &output), 0) << output;
  EXPECT_EQ(output, "");
  // The same path below the applications folder is the same desktop file id: the player's entry in
  // XDG_DATA_HOME hides the packaged one, so the menu does not show the program twice.
  EXPECT_EQ(packaged[0].lexically_relative(VX_PACKAGED_APPLICATIONS),
            LauncherEntry().lexically_relative(AppData() / "applications"));
  EXPECT_EQ(WithoutExec(ReadBytes(packaged[0])), WithoutExec(ReadBytes(LauncherEntry())));
}

TEST_F(FirstStart, LaterStartsRewriteOnlyTheMenuEntries) {
  install::EnsureInstalled();
  WriteBytes(DesktopEntry(), "the player's own");
  WriteBytes(LauncherEntry(), "stale");
  fs::remove(UninstallEntry());
  WriteBytes(Settings(), ReadBytes(Settings()) + "[Info]\r\ncode=abc\r\n");
  auto const unchanged = Snapshot(DataFolder());
  auto const record = ReadBytes(MachineRecord());
  auto const profile = ReadBytes(ProfileFile());
  struct stat before {};
  ASSERT_EQ(::stat(Installed().c_str(), &before), 0);

  install::EnsureInstalled();
  EXPECT_EQ(ReadBytes(DesktopEntry()), "the player's own");
  EXPECT_EQ(ReadBytes(LauncherEntry()), EntryText("《霜鼎》加强版", "1"));
  EXPECT_TRUE(fs::exists(UninstallEntry()));
  EXPECT_EQ(Snapshot(DataFolder()), unchanged);
  struct stat after {};
  ASSERT_EQ(::stat(Installed().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the installed copy was written again";
  EXPECT_EQ(ReadBytes(MachineRecord()), record);
  EXPECT_EQ(ReadBytes(ProfileFile()), profile);
}

// The data folder holds the login's cookies: only its owner may look inside, whether the first start makes it
// or an older version made it open to everyone.
TEST_F(FirstStart, TheDataFolderIsTheOwnersAlone) {
  for (auto const made : {fs::perms::none,
                          fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec,
                          fs::perms::all}) {
    SCOPED_TRACE(int(made));
    SetUp();
    if (made != fs::perms::none) {
      fs::create_directories(DataFolder() / "webdata");
      WriteBytes(DataFolder() / "webdata" / "cookies.sqlite", "cookies");
      fs::permissions(DataFolder(), made);
    }
    install::EnsureInstalled();
    EXPECT_EQ(fs::status(DataFolder()).permissions(), fs::perms::owner_all);
  }
}

TEST_F(FirstStart, ReplacesOnlyAnOlderInstalledCopy) {
  // This test program carries the version VX_TEST_VERSION_TEXT (1.0.5.0).
  struct Case {
    char const* installed;  // version text of the installed copy; "" for a file without version note
    bool replaced;
  };
  // Number by number, as the update compares: 2.0 and 1.0.40 are newer, though their digits joined (20,
  // 1040) would read as less than 1050.
  static constexpr Case kCases[] = {{"1.0.4.9", true}, {"1.0.5.0", false}, {"1.1.0.0", false},
                                    {"2.0", false},    {"1.0.40", false},  {"", true}};
  for (auto const& c : kCases) {
    SCOPED_TRACE(c.installed);
    SetUp();
    fs::create_directories(DataFolder() / "res");
    WriteBytes(Settings(), "[Start]\r\nfirststart=1\r\n");
    if (*c.installed)
      CopyWithVersion(kRunning, Installed(), c.installed);
    else
      WriteBytes(Installed(), "an installed copy without version");
    std::string const old = ReadBytes(Installed());
    install::EnsureInstalled();
    EXPECT_EQ(ReadBytes(Installed()), c.replaced ? ReadBytes(kRunning) : old);
    EXPECT_EQ(config::ReadSetting(L"Start", L"firststart", L""), c.replaced ? L"0" : L"1");
  }
}

TEST_F(FirstStart, KeepsAMachineEntryThatExistsAndUpdatesTheUsersCopy) {
  fs::create_directories(MachineRecord().parent_path());
  WriteBytes(MachineRecord(), "[汐岚网《霜鼎》加强版]\r\nPath=/old/diduda-vx\r\n");
  install::EnsureInstalled();
  EXPECT_EQ(MachineValue("Path"), "/old/diduda-vx");
  EXPECT_EQ(MachineValue("DisplayName"), "");
  EXPECT_EQ(ProfileValue("Path"), Installed().string());
}

TEST_F(FirstStart, GoesOnPastEveryFailedStep) {
  // No desktop folder, a file where the product's menu folder belongs, an uninstall list that cannot be made.
  fs::remove_all(Desktop());
  fs::create_directories(MakerMenu());
  WriteBytes(ProductMenu(), "in the way");
  std::string const redirected = std::getenv("DIDUDA_VX_UNINSTALL_DIR");
  ::setenv("DIDUDA_VX_UNINSTALL_DIR", (ProductMenu() / "uninstall").c_str(), 1);
  install::EnsureInstalled();
  ::setenv("DIDUDA_VX_UNINSTALL_DIR", redirected.c_str(), 1);
  EXPECT_FALSE(fs::exists(Desktop()));
  EXPECT_EQ(ReadBytes(ProductMenu()), "in the way");
  EXPECT_EQ(ReadBytes(Installed()), ReadBytes(kRunning));
  EXPECT_EQ(ProfileValue("Path"), Installed().string());
  EXPECT_EQ(config::ReadSetting(L"Start", L"firststart", L""), L"0");
}

}  // namespace
}  // namespace installtest
