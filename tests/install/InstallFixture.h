#pragma once
// A clean footprint for every test of the first start and the uninstall: the test's home without the
// data folder, cache, launcher entries, trash, profile and uninstall list, but with a desktop folder.
#include <gtest/gtest.h>
#include <filesystem>
#include <set>
#include <string>

namespace installtest {

namespace fs = std::filesystem;

class InstallTest : public ::testing::Test {
 public:
  static fs::path AppData();
  static fs::path DataFolder();  // kelvogo/dorn below application data
  static fs::path Installed();   // the data folder + this test program's file name
  static fs::path Desktop();
  static fs::path DesktopEntry();
  static fs::path MakerMenu();
  static fs::path ProductMenu();
  static fs::path LauncherEntry();
  static fs::path UninstallEntry();
  static fs::path Settings();
  static fs::path TrashFiles();
  static fs::path MachineRecord();  // the uninstall list's record of the program's key
  static fs::path ProfileFile();
  static std::string MachineValue(std::string const& name);  // empty when the record or value is missing
  static std::string ProfileValue(std::string const& name);

 protected:
  void SetUp() override;
};

// Every file and folder below the root, relative to it, with each file's size and modification time.
std::set<std::string> Snapshot(fs::path const& root);

}  // namespace installtest
