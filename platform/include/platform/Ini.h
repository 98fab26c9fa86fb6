#pragma once
// INI files with the rules of private-profile functions: section and key names compared without regard
// to case, surrounding blanks (and one pair of quotes around a value) dropped, the default when the file,
// section or key is missing, values seen through a buffer of 260 characters (at most 259), the whole
// file read or written on every call. Files are UTF-8; lines written end in CR LF.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::size_t kProfileValueBuffer = 260;

// The pure reader and writer behind the file functions.
std::optional<std::wstring> FindIniValue(std::wstring_view content, std::wstring_view section,
                                         std::wstring_view key);
std::wstring SetIniValue(std::wstring_view content, std::wstring_view section, std::wstring_view key,
                         std::wstring_view value);

std::wstring GetPrivateProfileString(std::wstring const& section, std::wstring const& key,
                                     std::wstring const& defaultValue, std::wstring const& path);
// Creates the file when missing, never its folder.
[[nodiscard]] bool WritePrivateProfileString(std::wstring const& section, std::wstring const& key,
                                             std::wstring const& value, std::wstring const& path);

struct IniEntry {
  std::wstring section, key, value;
};
// Several values in one rewrite of the file: all of them are in the file afterwards, or none is.
[[nodiscard]] bool WritePrivateProfileStrings(std::vector<IniEntry> const& entries, std::wstring const& path);

}  // namespace platform
