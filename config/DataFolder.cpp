/*
 * Builds the per-user data folder path once and creates folders below it with owner-only
 * permissions, one path level at a time.
 */
#include "config/DataFolder.h"

#include "config/BrandStrings.h"
#include "platform/Files.h"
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

bool CreatePrivateDataFolder(std::wstring const& folder) {
  std::wstring const data = GetDataFolder();
  if (data.empty() || !folder.starts_with(data.substr(0, data.size() - 1))) return false;
  // This is the data folder's parent; searching from size()-2 skips the trailing slash, so
  // "A/B/C/" gives "A/B".
  std::wstring const above = data.substr(0, data.rfind(L'/', data.size() - 2));
  if (!platform::PathFileExists(above) && !platform::CreateDirectoryWithParents(above)) return false;
  // Each missing folder from the data folder down, one by one, 0700.
  for (std::size_t end = above.size() + 1; end <= folder.size(); ++end) {
    // Stops only at slashes and at the end, so each step adds one path part: for "A/B/C/D" after
    // "A/B", the steps are "A/B/C" and then "A/B/C/D".
    if (end != folder.size() && folder[end] != L'/') continue;
    std::wstring const step = folder.substr(0, end);
    // Another copy may make it at the same moment.
    if (!platform::PathFileExists(step) && !platform::CreatePrivateDirectory(step) && !platform::PathFileExists(step))
      return false;
  }
  return true;
}

}  // namespace config
