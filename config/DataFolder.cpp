#include "config/DataFolder.h"

#include "config/BrandStrings.h"
#include "platform/KnownFolders.h"

namespace config {

std::wstring GetDataFolder() {
  static std::wstring folder;
  if (folder.empty()) {
    std::wstring const appData = platform::GetAppDataFolder();
    if (!appData.empty())
      folder = appData + L"/" + LoadBrandString(IDS_DATA_FOLDER) + L"/" + LoadBrandString(IDS_GAME_CODE) + L"/";
  }
  return folder;
}

}  // namespace config
