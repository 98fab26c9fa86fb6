#pragma once
// Copies of a program that carry another version in their version note, for tests that compare versions.
#include <filesystem>
#include <string>

namespace testsupport {

// Copies a program and gives the copy another version text (at most as long as the original's).
void CopyWithVersion(std::filesystem::path const& from, std::filesystem::path const& to,
                     std::string const& version);

}  // namespace testsupport
