/*
 * Table tests for two functions that read the raw command line. SelectFirstRole chooses which role
 * is tried first, and ParseFrameArguments extracts the frame handle and game address. Each case is
 * traced by its UTF-8 text.
 */
#include <gtest/gtest.h>

#include "platform/Text.h"
#include "startup/RoleSelection.h"

namespace {

using startup::FirstRole;
using startup::FrameArguments;

TEST(SelectFirstRole, TestsReplaceThenConfirmThenCleanup) {
  struct Case {
    std::wstring_view commandLine;
    FirstRole role;
  };
  // A line starting with "-d" is Replace whatever follows. A "-u" standing as its own last word is
  // a confirmation, and that check is made before a leading "-u", which means cleanup. "b-u"
  // inside an address is not the switch. Matching is case-sensitive. Toggle arises only for a
  // program path followed by "--toggle" and nothing else.
  static constexpr Case kCases[] = {
      {L"-d", FirstRole::Replace},
      {L"-dX/tmp/p", FirstRole::Replace},
      {L"-d /x -u", FirstRole::Replace},
      {L"\"/opt/p\" -u", FirstRole::UninstallConfirm},
      {L"-u", FirstRole::UninstallConfirm},  // first and last two alike: the confirmation is tested first
      {L"-u /home/a/p", FirstRole::UninstallCleanup},
      {L"-u /home/a/p -u", FirstRole::UninstallConfirm},
      {L"\"/p\" -frameWnd=5 -gameurl=http://a/b-u", FirstRole::FrameOrLauncher},
      {L"/p 1", FirstRole::FrameOrLauncher},
      {L"/p", FirstRole::FrameOrLauncher},
      {L"", FirstRole::FrameOrLauncher},
      {L"u", FirstRole::FrameOrLauncher},
      {L"-D /x", FirstRole::FrameOrLauncher},
      {L"/p -U", FirstRole::FrameOrLauncher},
      {L"/usr/bin/diduda-vx --toggle", FirstRole::Toggle},
      {L"--toggle", FirstRole::FrameOrLauncher},  // a program path comes first
      {L"/p --toggle 1", FirstRole::FrameOrLauncher},
      {L"\"/p\" -frameWnd=5 -gameurl=http://a/ --toggle", FirstRole::FrameOrLauncher},
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE(platform::ToUtf8(c.commandLine));
    EXPECT_EQ(startup::SelectFirstRole(c.commandLine), c.role);
  }
}

TEST(ParseFrameArguments, ReadsTheHandleUpToASpaceAndTheAddressToTheEnd) {
  struct Case {
    std::wstring_view commandLine;
    std::int32_t frameWnd;
    std::wstring_view gameUrl;
  };
  // The handle is the number before the first space after "-frameWnd=", and trailing junk is
  // ignored ("12abc" gives 12). Without that space the handle is 0 ("123" gives 0, "123 " gives
  // 123). Values too large clamp to 2147483647. The address runs to the end of the line, spaces
  // and a second "-gameurl=" included, and it is only looked for after the handle.
  static constexpr Case kCases[] = {
      {L"\"/p\" -frameWnd=4194311 -gameurl=http://h/play_gamecode?a=1", 4194311, L"http://h/play_gamecode?a=1"},
      {L"-frameWnd=12abc -gameurl=x", 12, L"x"},
      {L"-frameWnd=-7 -gameurl=x", -7, L"x"},
      {L"-frameWnd=123", 0, L""},
      {L"-frameWnd=123 ", 123, L""},
      {L"-frameWnd=0 -gameurl=x", 0, L"x"},
      {L"-frameWnd=abc -gameurl=x", 0, L"x"},
      {L"-frameWnd=9 -gameurl=a b -gameurl=c", 9, L"a b -gameurl=c"},
      {L"-gameurl=x -frameWnd=9 y", 9, L""},  // the address before the handle is cut away
      {L"-gameurl=http://a b", 0, L"http://a b"},
      {L"-FRAMEWND=9 -gameurl=x", 0, L"x"},
      {L"-frameWnd=99999999999 -gameurl=", 2147483647, L""},
      {L"", 0, L""},
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE(platform::ToUtf8(c.commandLine));
    EXPECT_EQ(startup::ParseFrameArguments(c.commandLine), (FrameArguments{c.frameWnd, std::wstring(c.gameUrl)}));
  }
}

}  // namespace
