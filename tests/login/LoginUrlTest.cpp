/*
 * Checks where BuildLoginUrl puts the "mac/<adapter>/" segment into the login address, and how
 * FormatMacText writes an adapter address.
 */
#include <gtest/gtest.h>

#include "login/LoginUrl.h"

namespace {

using login::BuildLoginUrl;

TEST(BuildLoginUrl, AddsTheAdapterSegmentWhereTheAddressAllows) {
  struct Case {
    std::wstring_view url, mac, expected;
  };
  static constexpr Case kCases[] = {
      {L"http://127.0.0.1:47810/login/", L"00-1A-2B-3C-4D-5E",
       L"http://127.0.0.1:47810/login/mac/00-1A-2B-3C-4D-5E/"},
      {L"http://127.0.0.1:47810/login/", L"", L"http://127.0.0.1:47810/login/mac//"},
      {L"http://h/login", L"M", L"http://h/login/mac/M/"},
      // Before the last "?", with no "/" added in front.
      {L"http://h/login?from=launcher", L"M", L"http://h/loginmac/M/?from=launcher"},
      {L"http://h/x/?a=1?b=2", L"M", L"http://h/x/?a=1mac/M/?b=2"},
      // A final "/" wins over a query.
      {L"http://h/login?next=/", L"M", L"http://h/login?next=/mac/M/"},
      {L"", L"M", L"/mac/M/"},
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE(std::wstring(c.url));
    EXPECT_EQ(BuildLoginUrl(std::wstring(c.url), std::wstring(c.mac)), c.expected);
  }
}

TEST(FormatMacText, SixUpperCaseHexPairsOrNothing) {
  EXPECT_EQ(login::FormatMacText(std::array<std::uint8_t, 6>{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}),
            L"00-1A-2B-3C-4D-5E");
  EXPECT_EQ(login::FormatMacText(std::array<std::uint8_t, 6>{0xFF, 0xab, 0x01, 0x00, 0x10, 0xc0}),
            L"FF-AB-01-00-10-C0");
  // No adapter address gives empty text, not a row of zeros.
  EXPECT_EQ(login::FormatMacText(std::nullopt), L"");
}

}  // namespace
