/*
 * Converts between wide strings and UTF-8 or UTF-16LE bytes, with an option to carry bytes that
 * are not UTF-8 through a round trip. It also offers small parsing and formatting helpers.
 * Decoding checks every sequence in DecodeOne and maps each bad byte either to U+FFFD or to a
 * character in U+DC80..U+DCFF. Encoding turns those characters back into their bytes only when
 * asked. Each wchar_t is taken as one code point.
 */
#include "platform/Text.h"

#include <cstdarg>
#include <cstdint>
#include <cwchar>
#include <limits>
#include <vector>

namespace platform {
namespace {

// Writes one code point as 1 to 4 bytes. For example, U+00E9 gives 0xC0|3 and 0x80|0x29, that is
// 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Where a byte that is not UTF-8 is kept: U+DC80 to U+DCFF stand for the bytes 0x80 to 0xFF.
constexpr char32_t kKeptByte = 0xDC00;

bool IsValidScalar(char32_t c) {
  return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// Decodes one sequence at bytes[i]; returns its length, 0 when it is not valid UTF-8.
std::size_t DecodeOne(std::string_view bytes, std::size_t i, char32_t& c) {
  auto const lead = static_cast<unsigned char>(bytes[i]);
  // The lead byte's high bits give the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives
  // 3 and 11110xxx gives 4. A continuation byte or 0xF8..0xFF gives 0.
  std::size_t length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
  if (length == 0 || i + length > bytes.size()) return 0;
  // 0x7F >> length keeps the lead's payload bits: 5 bits for length 2, 4 for length 3 and 3 for
  // length 4.
  c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    auto const next = static_cast<unsigned char>(bytes[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3F);
  }
  // Refuses overlong forms, since C0 80 decodes to 0 but a 2-byte sequence must reach 0x80.
  // Surrogates and values above U+10FFFF are refused as well.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  return c >= kSmallest[length] && IsValidScalar(c) ? length : 0;
}

// A byte that is not UTF-8 becomes U+FFFD, or with keepBytes the character that stands for it.
std::wstring Decode(std::string_view bytes, bool keepBytes) {
  std::wstring out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t c = 0;
    std::size_t const length = DecodeOne(bytes, i, c);
    // Only the lead byte is replaced and decoding restarts at the next byte. With keepBytes, byte
    // 0xFF becomes U+DCFF.
    if (!length) c = keepBytes ? kKeptByte + static_cast<unsigned char>(bytes[i]) : U'\uFFFD';
    out += static_cast<wchar_t>(c);
    i += length ? length : 1;
  }
  return out;
}

// A character that is no Unicode scalar becomes U+FFFD; with keepBytes one that stands for a byte becomes it.
std::string Encode(std::wstring_view text, bool keepBytes) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t w : text) {
    auto const c = static_cast<char32_t>(w);
    // Only U+DC80..U+DCFF turn back into raw bytes; other lone surrogates still become U+FFFD.
    // Decoding and then encoding, both with keepBytes, therefore restores the bad bytes.
    if (keepBytes && c >= kKeptByte + 0x80 && c <= kKeptByte + 0xFF)
      out += static_cast<char>(c - kKeptByte);
    else
      AppendUtf8(out, IsValidScalar(c) ? c : U'\uFFFD');
  }
  return out;
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
  return Encode(text, false);
}
std::wstring FromUtf8(std::string_view bytes) {
  return Decode(bytes, false);
}
std::wstring FromUtf8KeepingBytes(std::string_view bytes) {
  return Decode(bytes, true);
}
std::string ToUtf8KeepingBytes(std::wstring_view text) {
  return Encode(text, true);
}

std::string ToUtf16Le(std::wstring_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  auto const put = [&out](std::uint16_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  };
  for (wchar_t w : text) {
    auto c = static_cast<char32_t>(w);
    if (!IsValidScalar(c)) c = U'\uFFFD';
    if (c < 0x10000) {
      put(static_cast<std::uint16_t>(c));
    } else {
      c -= 0x10000;
      // Above U+FFFF a surrogate pair is written. U+1F600 minus 0x10000 is 0xF600, giving 0xD83D
      // and 0xDE00, each written low byte first.
      put(static_cast<std::uint16_t>(0xD800 + (c >> 10)));
      put(static_cast<std::uint16_t>(0xDC00 + (c & 0x3FF)));
    }
  }
  return out;
}

std::int32_t LeadingDecimal(std::wstring_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  std::int64_t value = 0;
  // Digits stop growing at 2^31, so long inputs cannot overflow. That value reads as INT32_MIN
  // when negative and INT32_MAX otherwise: "-99999999999" gives -2147483648, "99999999999" gives
  // 2147483647, and text with no digits gives 0.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    value = value * 10 + (text[i] - L'0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(value == kLimit ? kLimit - 1 : value);
}

std::wstring FormatText(wchar_t const* format, ...) {
  std::vector<wchar_t> buffer(256);
  for (;;) {
    va_list args;
    // va_start is redone on each try because vswprintf consumes the list.
    va_start(args, format);
    // A negative result means the output did not fit, which gives no needed size, so the buffer is
    // quadrupled: 256, 1024, 4096 and so on.
    int const written = std::vswprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    if (written >= 0 && static_cast<std::size_t>(written) < buffer.size())
      return {buffer.data(), std::size_t(written)};
    // Returns empty after a failed try at more than 2^24 characters, which also ends a format that
    // fails at every size.
    if (buffer.size() > (1u << 24)) return {};
    buffer.resize(buffer.size() * 4);
  }
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::wstring DecodePercentEscapes(std::wstring_view text) {
  // Works on UTF-8 bytes, so escapes such as %C3%A9 join into one character before decoding. Byte
  // runs that are not UTF-8 become U+FFFD.
  std::string const bytes = ToUtf8(text);
  std::string decoded;
  decoded.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // i + 2 < size requires both hex digits to exist; a stray % or %G1 is copied as it stands.
    if (bytes[i] == '%' && i + 2 < bytes.size() && HexValue(bytes[i + 1]) >= 0 &&
        HexValue(bytes[i + 2]) >= 0) {
      decoded += char(HexValue(bytes[i + 1]) * 16 + HexValue(bytes[i + 2]));
      i += 2;
    } else {
      decoded += bytes[i];
    }
  }
  return FromUtf8(decoded);
}

}  // namespace platform
