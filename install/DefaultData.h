#pragma once
// The default data built into the program (resource ZIP 269: systemset.ini and uninstall.ico), unpacked
// into the data folder's res folder once.
#include <string>
#include <string_view>

namespace install {

inline constexpr int IDR_DEFAULT_DATA = 269;

// Unpacks the built-in archive into folder + "/res" unless [Setting] start already says 1001, deletes a
// leftover res/data.zip, and writes [Setting] start = "1001" once every member was written.
void ExtractDefaultData(std::wstring const& folder);
// Extracts every member of the archive below resFolder, in archive order, except a systemset.ini that
// exists there already. A member that cannot be extracted is left out, and the result is then false (as it
// is for bytes that hold no archive).
bool UnpackArchive(std::string_view archive, std::wstring const& resFolder);

}  // namespace install
