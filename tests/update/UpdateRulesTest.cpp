#include <gtest/gtest.h>

#include "update/UpdateRules.h"

namespace {

TEST(OffersUpdate, ShortAnswersAndNegativeNumbersMeanNoUpdate) {
  struct Case {
    std::wstring_view answer;
    bool offers;
  };
  static constexpr Case kCases[] = {
      {L"", false},
      {L"0", false},
      {L"-1", false},
      {L"abcde", false},
      {L"12345", false},
      {L"-100000", false},
      {L"  -12345678", false},
      {L"\t-9 http://x", false},
      {L"12345x", true},
      {L"123456", true},
      {L"abcdef", true},
      {L"http://127.0.0.1/x", true},
      {L"+100000", true},
      {L"http://h/x\r\n", true},
      {L"  0  0", true},
      {L"- 12345", true},
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE(std::wstring(c.answer));
    EXPECT_EQ(update::OffersUpdate(c.answer), c.offers);
  }
}

TEST(IsDownloadComplete, HaveAndGotMustAddUpToTotal) {
  struct Case {
    std::int32_t have, got, total;
    bool complete;
  };
  static constexpr Case kCases[] = {
      {0, 100, 100, true},
      {0, 99, 100, false},
      {0, 1124, 100, false},
      {40, 60, 100, true},
      {-1, 101, 100, true},
      {0, 0, 0, true},
      {0x7fffffff, 1, -0x7fffffff - 1, false},
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.have << " + " << c.got << " = " << c.total);
    EXPECT_EQ(update::IsDownloadComplete(c.have, c.got, c.total), c.complete);
  }
}

}  // namespace
