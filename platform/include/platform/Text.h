#pragma once
// Text conversions at the edge of the program: every text inside is wide, files and the system speak UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::string ToUtf8(std::wstring_view text);
// Invalid UTF-8 sequences become U+FFFD, one per offending byte.
std::wstring FromUtf8(std::string_view bytes);
// For files that are rewritten after an edit: a byte that is not part of valid UTF-8 becomes U+DC80 plus
// the byte (a lone surrogate, which no valid text holds) and goes back out as that byte, so text written
// in another encoding survives the edit of a line elsewhere.
std::wstring FromUtf8KeepingBytes(std::string_view bytes);
std::string ToUtf8KeepingBytes(std::wstring_view text);
// UTF-16 little-endian code units as bytes, surrogate pairs for characters outside the BMP.
std::string ToUtf16Le(std::wstring_view text);

// The leading decimal number of a text: blanks skipped, an optional sign, digits up to the first
// non-digit; 0 without digits. Saturates at the limits of a signed 32-bit integer.
std::int32_t LeadingDecimal(std::wstring_view text);

// Percent escapes ("%E4%BA%91") become bytes, and the bytes are read as UTF-8 (a byte that is not valid UTF-8
// becomes U+FFFD), as an address's parts are written. Malformed or incomplete escapes are kept as they are.
std::wstring DecodePercentEscapes(std::wstring_view text);

// printf-style formatting into a wide text ("%ls" for wide texts, "%d", "%ld", ...).
std::wstring FormatText(wchar_t const* format, ...);

}  // namespace platform
