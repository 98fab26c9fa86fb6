#include "install/DefaultData.h"

#include "config/Settings.h"
#include "platform/Files.h"
#include "platform/Resource.h"
#include "platform/Text.h"
#include "platform/ZipArchive.h"

namespace install {
namespace {

constexpr int kDefaultsUnpacked = 1001;

}  // namespace

void UnpackArchive(std::string_view archive, std::wstring const& resFolder) {
  auto const zip = platform::OpenZipArchive(archive);
  if (!zip) return;
  for (std::size_t i = 0; i < zip->MemberCount(); ++i) {
    // The settings file is compared by the name it would get, so no spelling of it replaces the player's.
    std::wstring const name = platform::SafeMemberPath(zip->MemberName(i));
    if (name == L"systemset.ini" && platform::PathFileExists(resFolder + L"/" + name)) continue;
    (void)zip->ExtractMember(i, resFolder);
  }
}

void ExtractDefaultData(std::wstring const& folder) {
  std::wstring const res = folder + L"/res";
  if (platform::LeadingDecimal(config::ReadSetting(L"Setting", L"start", L"-1")) == kDefaultsUnpacked) return;
  if (!platform::PathFileExists(res)) (void)platform::CreateDirectory(res);
  if (auto const archive = platform::FindResource("ZIP", IDR_DEFAULT_DATA)) UnpackArchive(*archive, res);
  if (platform::PathFileExists(res + L"/data.zip")) (void)platform::DeleteFile(res + L"/data.zip");
  config::WriteSetting(L"Setting", L"start", platform::FormatText(L"%d", kDefaultsUnpacked));
}

}  // namespace install
