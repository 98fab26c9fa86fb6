#pragma once
// The branding: texts of the string table addressed by number.
#include <map>
#include <string>
#include <string_view>

namespace config {

inline constexpr int IDS_PRODUCT_NAME = 102;
inline constexpr int IDS_MAKER_FOLDER = 105;
inline constexpr int IDS_APP_TITLE = 107;
inline constexpr int IDS_UNINSTALL_LINK = 109;
inline constexpr int IDS_LOGIN_URL = 114;
// Optional: further hosts that game pages may come from besides the login address's site, blank- or
// comma-separated.
inline constexpr int IDS_GAME_HOSTS = 115;
inline constexpr int IDS_CACHE_CLEANING = 116;
inline constexpr int IDS_GAME_CODE = 117;
inline constexpr int IDS_UPDATE_TEMP_EXE = 118;
inline constexpr int IDS_INSTALL_SUBPATH = 119;
inline constexpr int IDS_UNINSTALL_TEMP_EXE = 120;
inline constexpr int IDS_DATA_FOLDER = 124;
inline constexpr int IDS_PUBLISHER = 125;
inline constexpr int IDS_VERSION_URL = 191;
inline constexpr int IDS_VERSION_QUERY = 192;
inline constexpr int IDS_SETTINGS_FILE = 197;

// Stored values by number, NUL padding included.
using StringTable = std::map<int, std::wstring>;

// Reads a string table text: one value a line, its decimal number, a tab, its text, with the escapes
// \0 \t \n \\. Blank lines, lines starting with "#" and lines without a number and a tab are skipped.
StringTable ParseStringTable(std::string_view utf8);

// The text of a stored value: what precedes its first NUL.
std::wstring ValueText(std::wstring_view stored);

// The branding value's text; empty for a number without entry. The table is the one built into the
// program, or the file that DIDUDA_VX_BRANDING names, read once per process.
std::wstring LoadBrandString(int number);
// Reads the table again (after the environment changed).
void ReloadBrandStrings();

}  // namespace config
