/*
 * Strips the dots from a version text, given directly or read from a file, and reads the leading
 * digits as one integer: "2.3.0" gives 230.
 */
#include "install/VersionNumber.h"

#include <algorithm>

#include "platform/Text.h"
#include "update/FileUtils.h"

namespace install {

std::int32_t VersionNumber(std::wstring const& versionText) {
  std::wstring digits = versionText;
  std::erase(digits, L'.');
  return platform::LeadingDecimal(digits);
}

std::int32_t FileVersionNumber(std::wstring const& path) {
  return VersionNumber(update::GetFileVersionText(path));
}

}  // namespace install
