#pragma once
// The update against the demo platform: one server for the test suite, a branding file that points the
// program at it, the throw-away root trusted (without any revocation list: the update fetches the root's
// list from the demo platform), and the update log read back as messages.
#include <gtest/gtest.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DemoPlatform.h"
#include "update/Updater.h"

namespace updatetest {

// The messages of the update log, in order (the time stamp and tag taken off).
std::vector<std::wstring> LogMessages();
std::wstring Wide(std::string const& text);

class UpdateService : public testing::Test {
 public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

 protected:
  void SetUp() override;

  static testsupport::DemoPlatform& Demo() { return *s_demo; }
  // The version request's address for this test program, which has no version note.
  static std::wstring RequestAddress();
  static std::wstring DownloadUrl();
  // Points string 191 at another address (e.g. where nothing listens).
  static void UseVersionBase(std::string const& base);
  // The HTTP proxy through which the program reaches the revocation list's distribution point, a host
  // that the demo platform plays (its own address by default); loopback addresses are reached directly.
  static void UseDistributionPointProxy(std::string const& proxy);
  // Where the update keeps the revocation lists it fetched (emptied before each test).
  static std::filesystem::path RevocationListFolder();

  // Hooks that record a hand-off instead of starting the download, and that take a program signed by
  // the build's throw-away signer as the running program.
  update::UpdaterHooks RecordingHooks();
  std::wstring TempExe() const;

  std::vector<std::pair<std::wstring, std::wstring>> m_handOffs;

 private:
  static std::unique_ptr<testsupport::DemoPlatform> s_demo;
  static std::filesystem::path s_folder;
};

}  // namespace updatetest
