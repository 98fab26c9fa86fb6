#pragma once
// The server name that the main window shows in its title strip, read from the game address.
#include <string>
#include <string_view>

namespace mainwnd {

// The address with its percent escapes undone (platform::DecodePercentEscapes) after the first "svname" and the one character that follows it, up to the first "/";
// empty without "svname".
std::wstring ServerNameFromGameUrl(std::wstring_view gameUrl);

// What tells a copy of the program in login slot `slot` from the others, after the server name and the tray
// tip: nothing for the first slot, " · 账号N" for slot N.
std::wstring LoginSlotLabel(int slot);

}  // namespace mainwnd
