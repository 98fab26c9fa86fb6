#pragma once
// Versions of program files compared as numbers: the version text with every "." removed, read as a
// decimal number ("1.0.1.0" is 1010, "1.0.10.0" is 10100); 0 without digits in front.
#include <cstdint>
#include <string>

namespace install {

std::int32_t VersionNumber(std::wstring const& versionText);
// 0 for a missing file and for one without version.
std::int32_t FileVersionNumber(std::wstring const& path);

}  // namespace install
