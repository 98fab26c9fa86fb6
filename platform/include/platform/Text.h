#pragma once
// Text conversions at the edge of the program: every text inside is wide, files and the system speak UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::string ToUtf8(std::wstring_view text);
// Invalid UTF-8 sequences become U+FFFD, one per offending byte.
std::wstring FromUtf8(std::string_view bytes);
// UTF-16 little-endian code units as bytes, surrogate pairs for characters outside the BMP.
std::string ToUtf16Le(std::wstring_view text);

// The leading decimal number of a text: blanks skipped, an optional sign, digits up to the first
// non-digit; 0 without digits. Saturates at the limits of a signed 32-bit integer.
std::int32_t LeadingDecimal(std::wstring_view text);

// printf-style formatting into a wide text ("%ls" for wide texts, "%d", "%ld", ...).
std::wstring FormatText(wchar_t const* format, ...);

}  // namespace platform
