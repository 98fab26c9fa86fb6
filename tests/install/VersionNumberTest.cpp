/*
 * Checks that VersionNumber turns dotted version text into an int32 by joining its numeric parts
 * as decimal text, and that FileVersionNumber reads the built program's version note.
 */
#include <gtest/gtest.h>

#include "install/VersionNumber.h"
#include "platform/Text.h"

namespace {

TEST(VersionNumber, JoinsTheDigits) {
  struct Case {
    std::wstring_view text;
    std::int32_t number;
  };
  static constexpr Case kCases[] = {
      {L"1.0.1.0", 1010},
      {L"1.0.0.9", 1009},
      {L"1.0.10.0", 10100},
      {L"1.1.0.0", 1100},
      {L"", 0},
      {L"None VerSion Supprot", 0},
      {L"2.x.1", 2},
      {L"9.9.9.9.9.9.9.9.9.9.9", 2147483647},
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE(platform::ToUtf8(c.text));
    EXPECT_EQ(install::VersionNumber(std::wstring(c.text)), c.number);
  }
  // The digit count decides before the digits do.
  EXPECT_GT(install::VersionNumber(L"1.0.10.0"), install::VersionNumber(L"1.1.0.0"));
}

TEST(FileVersionNumber, ReadsTheProgramsVersionNote) {
  EXPECT_EQ(install::FileVersionNumber(L"" VX_PROGRAM), install::VersionNumber(L"" VX_VERSION_TEXT));
  EXPECT_NE(install::FileVersionNumber(L"" VX_PROGRAM), 0);
  EXPECT_EQ(install::FileVersionNumber(L"/nowhere/diduda-vx"), 0);
  EXPECT_EQ(install::FileVersionNumber(L"" VX_SOURCE_DIR "/res/systemset.ini"), 0);
}

}  // namespace
