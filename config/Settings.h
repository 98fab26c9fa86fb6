#pragma once
// The player's settings file: the data folder followed by string 197 ("res//systemset.ini").
#include <string>

namespace config {

std::wstring GetSettingsPath();
// At most 259 characters; the default when the file, the section or the key is missing.
std::wstring ReadSetting(std::wstring const& section, std::wstring const& key, std::wstring const& defaultValue);
// Creates no folder: writing into a missing res folder fails. Callers may ignore the result.
bool WriteSetting(std::wstring const& section, std::wstring const& key, std::wstring const& value);

}  // namespace config
