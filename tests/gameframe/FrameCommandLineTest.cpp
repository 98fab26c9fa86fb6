// The frame's command line, read back as the started process reads it: its program, its role, its
// arguments.
#include <gtest/gtest.h>

#include "gameframe/GameFrameProcess.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "startup/RoleSelection.h"

namespace {

// readHandle is the handle as the started frame parses it back, a signed 32-bit value.
struct FrameCase {
  char const* what;
  std::wstring program;
  platform::HWND handle;
  std::wstring url;
  std::int32_t readHandle;
};

TEST(FrameCommandLine, IsReadBackAsTheFrameRoleWithItsProgramHandleAndAddress) {
  // Each built line must give back the program as the first argument in UTF-8, select the frame
  // role, and parse to the same handle and URL. 0x80000001 read as a signed 32-bit number is
  // -2147483648 + 1 = -2147483647.
  FrameCase const cases[] = {
      {"plain", L"/usr/bin/diduda-vx", 0x1a00003, L"http://127.0.0.1:8/game?svname=%E9%9C%9C/", 0x1a00003},
      {"blanks in the program's path and the address", L"/home/a b/游戏 客户端", 42, L"http://h/a b?x=1 2", 42},
      {"an address ending in -u", L"/x/diduda-vx", 7, L"http://h/?a=-u", 7},
      {"a handle above 2^31 is written signed", L"/x/diduda-vx", 0x80000001u, L"http://h/", -2147483647},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring const line = gameframe::BuildFrameCommandLine(c.program, c.handle, c.url);
    EXPECT_EQ(platform::ChildArguments(L"", line)[0], platform::ToUtf8(c.program));
    EXPECT_EQ(startup::SelectFirstRole(line), startup::FirstRole::FrameOrLauncher);
    EXPECT_EQ(startup::ParseFrameArguments(line), (startup::FrameArguments{c.readHandle, c.url}));
  }
}

TEST(FrameCommandLine, IsCutAt1024Characters) {
  // The URL is 9 + 2000 = 2009 characters, so the line has to be cut. The handle must still parse,
  // and the URL read back must be a prefix of the original.
  std::wstring const url = L"http://h/" + std::wstring(2000, L'x');
  std::wstring const line = gameframe::BuildFrameCommandLine(L"/x/diduda-vx", 5, url);
  EXPECT_EQ(line.size(), 1024u);
  EXPECT_EQ(startup::ParseFrameArguments(line).frameWnd, 5);
  EXPECT_TRUE(url.starts_with(startup::ParseFrameArguments(line).gameUrl));
}

}  // namespace
