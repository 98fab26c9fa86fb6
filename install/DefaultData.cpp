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

bool UnpackArchive(std::string_view archive, std::wstring const& resFolder) {
  auto const zip = platform::OpenZipArchive(archive);
  if (!zip) return false;
  bool complete = true;
  for (std::size_t i = 0; i < zip->MemberCount(); ++i) {
    // The settings file is compared by the name it would get, so no spelling of it replaces the player's.
    std::wstring const name = platform::SafeMemberPath(zip->MemberName(i));
    if (name == L"systemset.ini" && platform::PathFileExists(resFolder + L"/" + name)) continue;
    if (!zip->ExtractMember(i, resFolder)) complete = false;
  }
  return complete;
}

void ExtractDefaultData(std::wstring const& folder) {
  std::wstring const res = folder + L"/res";
  if (platform::LeadingDecimal(config::ReadSetting(L"Setting", L"start", L"-1")) == kDefaultsUnpacked) return;
  if (!platform::PathFileExists(res)) (void)platform::CreateDirectory(res);
  auto const archive = platform::FindResource("ZIP", IDR_DEFAULT_DATA);
  bool const unpacked = archive && UnpackArchive(*archive, res);
  if (platform::PathFileExists(res + L"/data.zip")) (void)platform::DeleteFile(res + L"/data.zip");
  // Only a complete unpacking is marked: what failed is tried again at the next start.
  if (unpacked) config::WriteSetting(L"Setting", L"start", platform::FormatText(L"%d", kDefaultsUnpacked));
}

}  // namespace install
