/*
 * Sets up the update tests against one demo platform server per suite. SetUpTestSuite starts the
 * server under $HOME/update-service, clears every proxy variable, sends plain HTTP through the
 * demo as proxy, trusts the build's trust file and loads the demo's branding strings. SetUp then
 * resets the demo and the per-test files before each test, and TearDownTestSuite drops the server
 * and the branding override. LogMessages reads the UTF-16LE update log back as lines with the time
 * stamp and tag cut off. RecordingHooks collects hand-offs in m_handOffs instead of starting
 * anything.
 */
#include "UpdateFixture.h"

#include <cstdlib>
#include <fstream>

#include "TempFolder.h"
#include "config/BrandStrings.h"
#include "config/DataFolder.h"
#include "platform/KnownFolders.h"
#include "platform/Text.h"

namespace updatetest {

// Shared by every test of the suite: set in SetUpTestSuite, with s_demo released in
// TearDownTestSuite.
std::unique_ptr<testsupport::DemoPlatform> UpdateService::s_demo;
std::filesystem::path UpdateService::s_folder;

std::wstring Wide(std::string const& text) {
  return platform::FromUtf8(text);
}

std::vector<std::wstring> LogMessages() {
  std::string const bytes = testsupport::ReadBytes(config::GetDataFolder() + L"res/update.log");
  // Each pair of bytes becomes one little-endian UTF-16 unit, and the halving drops an odd last
  // byte.
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  std::vector<std::wstring> messages;
  std::size_t begin = 0;
  // Only lines ended by CR LF are taken, so a last line without one is not returned.
  for (std::size_t end; (end = units.find(u"\r\n", begin)) != std::u16string::npos; begin = end + 2) {
    std::wstring line;
    for (std::size_t i = begin; i < end; ++i) {
      char32_t c = units[i];
      // A high surrogate followed by another unit inside the line is joined with it, e.g. D83D
      // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; a high surrogate at the line's end stays a
      // lone unit.
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < end)
        c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
      line += static_cast<wchar_t>(c);
    }
    auto const tag = line.find(L"\tUpdateModule\t");
    // "\tUpdateModule\t" is 14 characters, so the message starts right after it; a line without
    // the tag is kept whole.
    messages.push_back(tag == std::wstring::npos ? line : line.substr(tag + 14));
  }
  return messages;
}

void UpdateService::SetUpTestSuite() {
  s_folder = std::filesystem::path(std::getenv("HOME")) / "update-service";
  std::filesystem::create_directories(s_folder);
  s_demo = std::make_unique<testsupport::DemoPlatform>(
      s_folder,
      std::vector<std::string>{"--offers", VX_DEMO_OFFERS, "--newest-version", VX_NEXT_VERSION_TEXT});
  // Cleared so that only the http_proxy set by UseDistributionPointProxy steers the program's
  // requests.
  for (char const* proxy :
       {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    ::unsetenv(proxy);
  UseDistributionPointProxy(s_demo->baseUrl());
  ::setenv("SSL_CERT_FILE", VX_TRUST_FILE, 1);
  ::setenv("DIDUDA_VX_BRANDING", s_demo->brandingFile().c_str(), 1);
  // Brand strings are read again because they come from the file that DIDUDA_VX_BRANDING names.
  config::ReloadBrandStrings();
}

void UpdateService::TearDownTestSuite() {
  // Unsetting the branding and reloading afterwards means later suites get the default strings
  // back.
  s_demo.reset();
  ::unsetenv("DIDUDA_VX_BRANDING");
  config::ReloadBrandStrings();
}

void UpdateService::SetUp() {
  // Tests may call this again mid-test to get a fresh log, demo state and revocation folder. The
  // branding and proxy are put back in case UseVersionBase or UseDistributionPointProxy changed
  // them.
  Demo().Reset();
  ::setenv("DIDUDA_VX_BRANDING", s_demo->brandingFile().c_str(), 1);
  config::ReloadBrandStrings();
  std::filesystem::path const res = std::filesystem::path(config::GetDataFolder()) / "res";
  std::filesystem::create_directories(res);
  std::filesystem::remove(res / "update.log");
  std::filesystem::remove_all(RevocationListFolder());
  UseDistributionPointProxy(s_demo->baseUrl());
}

void UpdateService::UseDistributionPointProxy(std::string const& proxy) {
  ::setenv("http_proxy", proxy.c_str(), 1);
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
}

std::filesystem::path UpdateService::RevocationListFolder() {
  return std::filesystem::path(config::GetDataFolder()) / "crl";
}

std::wstring UpdateService::RequestAddress() {
  return config::LoadBrandString(config::IDS_VERSION_URL) + L"/" +
         config::LoadBrandString(config::IDS_VERSION_QUERY) + L"None VerSion Supprot";
}

std::wstring UpdateService::DownloadUrl() {
  return Wide(s_demo->baseUrl()) + L"/download/diduda-vx-" + Wide(VX_NEXT_VERSION_TEXT);
}

void UpdateService::UseVersionBase(std::string const& base) {
  std::filesystem::path const file = s_folder / "other-branding.txt";
  // Copies the demo's branding file, appends an entry for string 191 and points DIDUDA_VX_BRANDING
  // at the copy; SetUp restores the demo's file.
  std::ofstream(file) << testsupport::ReadBytes(s_demo->brandingFile()) << "191\t" << base << "\n";
  ::setenv("DIDUDA_VX_BRANDING", file.c_str(), 1);
  config::ReloadBrandStrings();
}

update::UpdaterHooks UpdateService::RecordingHooks() {
  update::UpdaterHooks hooks;
  hooks.runningExecutable = Wide(VX_UPDATE_DRIVER);  // signed by the build's throw-away signer
  // Records the download's path and the target, and reports success without starting anything.
  hooks.handOff = [this](platform::OpenedProgram const& download, std::wstring const& target) {
    m_handOffs.emplace_back(download.Path(), target);
    return true;
  };
  return hooks;
}

std::wstring UpdateService::TempExe() const {
  return platform::GetAppDataFolder() + L"/cache" + config::LoadBrandString(config::IDS_UPDATE_TEMP_EXE);
}

}  // namespace updatetest
