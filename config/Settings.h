#pragma once
// The player's settings file: the data folder followed by string 197 ("res//systemset.ini").
#include <string>
#include <vector>

#include "platform/Ini.h"

namespace config {

std::wstring GetSettingsPath();
// At most 259 characters; the default when the file, the section or the key is missing.
std::wstring ReadSetting(std::wstring const& section, std::wstring const& key, std::wstring const& defaultValue);
// Creates no folder: writing into a missing res folder fails. Callers may ignore the result.
bool WriteSetting(std::wstring const& section, std::wstring const& key, std::wstring const& value);
// Several values at once: the file is rewritten once (a new file renamed into place), with all of them or,
// when that fails, as it was.
bool WriteSettings(std::vector<platform::IniEntry> const& entries);

}  // namespace config
