/*
 * Keeps the program's settings in one config file and reads and writes its entries through the
 * private-profile functions. Each call rebuilds the file's path from the config folder, an
 * optional subfolder set by SetRegistryKey, and the application name. Call SetRegistryKey before
 * any read or write, or early entries land in another file.
 */
#include "platform/Profile.h"


#include "platform/Files.h"
#include "platform/Ini.h"
#include "platform/KnownFolders.h"
#include "platform/Process.h"

namespace platform {
namespace {

// A function-local static, so the key exists before its first use whatever the order of static
// initialization; it stays empty until SetRegistryKey runs.
std::wstring& RegistryKey() {
  static std::wstring key;
  return key;
}

}  // namespace

void SetRegistryKey(std::wstring const& keyName) { RegistryKey() = keyName; }

std::wstring GetProfilePath() {
  std::wstring folder = GetConfigFolder();
  // With config folder C, key K and application name A the path is C/K/A.conf; with an empty key
  // it is C/A.conf.
  if (!RegistryKey().empty()) folder += L"/" + RegistryKey();
  return folder + L"/" + GetApplicationName() + L".conf";
}

std::wstring GetProfileString(std::wstring const& section, std::wstring const& entry,
                              std::wstring const& defaultValue) {
  return GetPrivateProfileString(section, entry, defaultValue, GetProfilePath());
}

bool WriteProfileString(std::wstring const& section, std::wstring const& entry, std::wstring const& value) {
  // Like registry keys, the profile's folders come into being on the first write.
  std::wstring const path = GetProfilePath();
  std::wstring const folder = ParentPath(path);
  // Only the config folder and the key's subfolder are made, and their results are ignored, so a
  // failed creation shows up as a failed write.
  if (!IsDirectory(folder)) {
    (void)CreateDirectory(GetConfigFolder());
    (void)CreateDirectory(folder);
  }
  return WritePrivateProfileString(section, entry, value, path);
}

}  // namespace platform
