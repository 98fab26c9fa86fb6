#pragma once
// The application's per-user profile: one INI file, $XDG_CONFIG_HOME/<registry key>/<application>.conf,
// one section per profile section.
#include <string>

namespace platform {

// Names the folder of the profile; until then profile operations use the application name alone.
void SetRegistryKey(std::wstring const& keyName);
std::wstring GetProfilePath();
std::wstring GetProfileString(std::wstring const& section, std::wstring const& entry,
                              std::wstring const& defaultValue);
[[nodiscard]] bool WriteProfileString(std::wstring const& section, std::wstring const& entry,
                                      std::wstring const& value);

}  // namespace platform
