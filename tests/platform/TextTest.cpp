/*
 * Tests the text helpers: reading a leading decimal, converting to and from UTF-8 and UTF-16LE,
 * and decoding percent escapes.
 */
#include <gtest/gtest.h>

#include "platform/Text.h"

namespace {

TEST(LeadingDecimal, ReadsSignAndDigitsUpToTheFirstNonDigit) {
  struct Case {
    std::wstring_view text;
    std::int32_t value;
  };
  // Leading blanks are skipped, a sign must touch the digits, and values beyond the 32-bit range
  // are clamped to its ends.
  static constexpr Case kCases[] = {
      {L"1001", 1001},     {L"  -12abc", -12}, {L"+7", 7},           {L"abc", 0},
      {L"", 0},            {L"-", 0},          {L"\t 42 7", 42},     {L"12.5", 12},
      {L"99999999999", 2147483647}, {L"-99999999999", -2147483647 - 1}, {L"- 5", 0},
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE(platform::ToUtf8(c.text));
    EXPECT_EQ(platform::LeadingDecimal(c.text), c.value);
  }
}

TEST(Utf8, RoundTripsAndReplacesBrokenBytes) {
  std::wstring const text = L"卸载-《霜鼎》 \U0001F600";
  EXPECT_EQ(platform::FromUtf8(platform::ToUtf8(text)), text);
  // Each byte that starts no valid sequence, or belongs to a cut one, becomes one U+FFFD.
  EXPECT_EQ(platform::FromUtf8("a\xFF" "b\xE5\xB8"), L"a\uFFFDb\uFFFD\uFFFD");
  EXPECT_EQ(platform::FromUtf8("\xC0\xAF"), L"\uFFFD\uFFFD");  // overlong "/"
}

TEST(Utf16Le, WritesLittleEndianUnitsAndSurrogatePairs) {
  EXPECT_EQ(platform::ToUtf16Le(L"A卸"), std::string("A\0\x78\x53", 4));
  // A character above U+FFFF becomes a surrogate pair, and each unit is written low byte first.
  EXPECT_EQ(platform::ToUtf16Le(L"\U0001F600"), std::string("\x3D\xD8\x00\xDE", 4));
}

TEST(DecodePercentEscapes, DecodesEscapesAsUtf8BytesAndKeepsMalformedOnes) {
  struct Case {
    std::wstring_view text;
    std::wstring_view expected;
  };
  // Escapes become bytes that are then read as UTF-8; a % not followed by two hexadecimal digits
  // stays as text.
  static constexpr Case kCases[] = {
      {L"a%20b", L"a b"},
      {L"%E5%8F%8C%e7%ba%bf", L"双线"},  // either case of hexadecimal digits
      {L"%zz1", L"%zz1"},
      {L"50%", L"50%"},
      {L"%4", L"%4"},
      {L"%%41", L"%A"},              // the first "%" is not an escape, the second is
      {L"%2541", L"%41"},            // decoded once only
      {L"双线%21", L"双线!"},        // text that is already wide passes unchanged
      {L"%E5%8F", L"\uFFFD\uFFFD"},  // a cut sequence: one replacement per byte
      {L"%FFok", L"\uFFFDok"},
      {L"", L""},
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE(platform::ToUtf8(c.text));
    EXPECT_EQ(platform::DecodePercentEscapes(c.text), c.expected);
  }
}

}  // namespace
