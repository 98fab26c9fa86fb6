/*
 * Every setting goes to one ini file whose path is built again on each call from the data folder
 * and branding string 197; with no data folder, the path is that string alone.
 */
#include "config/Settings.h"

#include "config/BrandStrings.h"
#include "config/DataFolder.h"
#include "platform/Ini.h"

namespace config {

std::wstring GetSettingsPath() { return GetDataFolder() + LoadBrandString(IDS_SETTINGS_FILE); }

std::wstring ReadSetting(std::wstring const& section, std::wstring const& key, std::wstring const& defaultValue) {
  return platform::GetPrivateProfileString(section, key, defaultValue, GetSettingsPath());
}

bool WriteSetting(std::wstring const& section, std::wstring const& key, std::wstring const& value) {
  return platform::WritePrivateProfileString(section, key, value, GetSettingsPath());
}

bool WriteSettings(std::vector<platform::IniEntry> const& entries) {
  return platform::WritePrivateProfileStrings(entries, GetSettingsPath());
}

}  // namespace config
