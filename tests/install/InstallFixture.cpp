/*
 * Implements the install test fixture. SetUp clears each place that a first start or an uninstall
 * writes to: the data folder, cache, launcher entries, trash, desktop, profile folder and
 * uninstall list. It then makes an empty desktop folder and sets the platform's registry key. The
 * path helpers derive every expected location from the platform's folder functions. The value
 * helpers read named values of the product's uninstall key from the uninstall record file and from
 * the profile.
 */
#include "InstallFixture.h"

#include <chrono>
#include <cstring>

#include "TempFolder.h"
#include "install/Footprint.h"
#include "platform/Ini.h"
#include "platform/KnownFolders.h"
#include "platform/Process.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "platform/UninstallList.h"

namespace installtest {

void InstallTest::SetUp() {
  // remove_all on a missing path removes nothing, so the first test of a run starts the same way
  // as later ones.
  for (fs::path const& p :
       {AppData() / "kelvogo", AppData() / "cache", AppData() / "applications", AppData() / "Trash",
        Desktop(), ProfileFile().parent_path(), fs::path(platform::GetUninstallListFolder())})
    fs::remove_all(p);
  // Only the desktop is made again: the tests expect it to exist, and GoesOnPastEveryFailedStep
  // deletes it itself.
  fs::create_directories(Desktop());
  // This is set on every SetUp, so each test starts with the same key whatever an earlier test
  // did.
  platform::SetRegistryKey(L"荧石纪");
}

fs::path InstallTest::AppData() {
  return platform::GetAppDataFolder();
}
fs::path InstallTest::DataFolder() {
  return AppData() / "kelvogo" / "dorn";
}
fs::path InstallTest::Installed() {
  // The installed copy takes this test program's own file name, so the tests can compare it byte
  // for byte with the running program.
  return DataFolder() / fs::path(platform::GetModuleFileName()).filename();
}
fs::path InstallTest::Desktop() {
  return platform::GetDesktopFolder();
}
fs::path InstallTest::DesktopEntry() {
  return Desktop() / "kelvogo《霜鼎》加强版.desktop";
}
fs::path InstallTest::MakerMenu() {
  return AppData() / "applications" / "kelvo";
}
fs::path InstallTest::ProductMenu() {
  return MakerMenu() / "《霜鼎》加强版";
}
fs::path InstallTest::LauncherEntry() {
  return ProductMenu() / "《霜鼎》加强版.desktop";
}
fs::path InstallTest::UninstallEntry() {
  return ProductMenu() / "卸载-《霜鼎》加强版.desktop";
}
fs::path InstallTest::Settings() {
  return DataFolder() / "res" / "systemset.ini";
}
fs::path InstallTest::TrashFiles() {
  return AppData() / "Trash" / "files";
}
// Paths with Chinese names go through UTF-8: std::filesystem would convert wide texts by the C locale.
fs::path InstallTest::MachineRecord() {
  return platform::ToUtf8(platform::GetUninstallRecordPath(install::kUninstallKeyName));
}
fs::path InstallTest::ProfileFile() {
  return platform::ToUtf8(platform::GetProfilePath());
}

std::string InstallTest::MachineValue(std::string const& name) {
  // The empty default makes a missing record or value read as "".
  return platform::ToUtf8(
      platform::GetPrivateProfileString(install::kUninstallKeyName, platform::FromUtf8(name), L"",
                                        platform::GetUninstallRecordPath(install::kUninstallKeyName)));
}

std::string InstallTest::ProfileValue(std::string const& name) {
  return platform::ToUtf8(
      platform::GetProfileString(install::kUninstallKeyName, platform::FromUtf8(name), L""));
}

// Each file's size and modification time are kept as a tick count, so a file written again with
// the same bytes still shows as changed. Folders give only their relative path.
std::set<std::string> Snapshot(fs::path const& root) {
  std::set<std::string> entries;
  for (auto const& entry : fs::recursive_directory_iterator(root)) {
    std::string line = fs::relative(entry.path(), root).string();
    if (entry.is_regular_file())
      line += " " + std::to_string(entry.file_size()) + " " +
              std::to_string(entry.last_write_time().time_since_epoch().count());
    // A set sorts the entries, so two snapshots compare equal whatever order the directory
    // iterator walked in.
    entries.insert(line);
  }
  return entries;
}

}  // namespace installtest
