#include <gtest/gtest.h>

#include "mainwnd/ServerName.h"
#include "platform/Text.h"

namespace {

struct Case {
  std::wstring_view text;
  std::wstring_view expected;
};

TEST(ServerNameFromGameUrl, TakesTheDecodedTextAfterSvnameUpToTheFirstSlash) {
  static constexpr Case kCases[] = {
      {L"http://h/play_gamecode?svname=S1/x", L"S1"},
      {L"http://h/play_gamecode?svname=S1", L"S1"},
      {L"http://h/play_gamecode?svname=S1&k=2", L"S1&k=2"},  // only "/" ends the name
      {L"http://h/play_gamecode?svname", L""},
      {L"http://h/play_gamecode?svname=", L""},
      {L"http://h/?svname=%E5%8F%8C%E7%BA%BF/", L"双线"},
      {L"http://h/?svname=%zz1", L"%zz1"},
      {L"http://h/?svname=50%", L"50%"},
      {L"http://h/?svname=%2Fa/b", L""},       // an escaped "/" ends the name as well
      {L"http://h/?svname=A/svname=B", L"A"},  // the first occurrence counts
      {L"http://h/?SVNAME=A/svName=B", L""},   // case-sensitive
      {L"http://h/?svname:A1", L"A1"},         // any one character after "svname" is skipped
      {L"http://h/play_gamecode?sid=3", L""},
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE(platform::ToUtf8(c.text));
    EXPECT_EQ(mainwnd::ServerNameFromGameUrl(c.text), c.expected);
  }
}

}  // namespace
