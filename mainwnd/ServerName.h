#pragma once
// The server name that the main window shows in its title strip, read from the game address.
#include <string>
#include <string_view>

namespace mainwnd {

// The address with its percent escapes undone (platform::DecodePercentEscapes) after the first "svname" and
// the one character that follows it, up to the first "/"; empty without "svname".
std::wstring ServerNameFromGameUrl(std::wstring_view gameUrl);

}  // namespace mainwnd
