#pragma once
// The server name that the main window shows in its title strip, read from the game address.
#include <string>
#include <string_view>

namespace mainwnd {

// Percent escapes ("%" and two hexadecimal digits) become bytes, and the bytes are read as UTF-8 (a byte
// that is not valid UTF-8 becomes U+FFFD). Malformed or incomplete escapes are kept as they are.
std::wstring DecodeUrlText(std::wstring_view text);

// The decoded address after the first "svname" and the one character that follows it, up to the first "/";
// empty without "svname".
std::wstring ServerNameFromGameUrl(std::wstring_view gameUrl);

// What tells a copy of the program in login slot `slot` from the others, after the server name and the tray
// tip: nothing for the first slot, " · 账号N" for slot N.
std::wstring LoginSlotLabel(int slot);

}  // namespace mainwnd
