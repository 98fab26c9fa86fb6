/*
 * Runs CDiduda_VxApp::InitInstance with its role entries replaced by lambdas that record each call
 * in a string. This checks that a command line leads to exactly one role and that the return value
 * tells whether the message loop runs. The command line reaches the app only through
 * InitCommandLine, so RunWith sets it before constructing the app.
 */
#include <gtest/gtest.h>

#include "platform/Process.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "startup/App.h"

namespace {

// Runs InitInstance on a command line with entries that record what was called.
struct Dispatch {
  std::string calls;
  bool result = false;
};

// `frameCreated` is what the recorded frame entry reports back to InitInstance.
Dispatch RunWith(std::string commandLine, bool frameCreated = true) {
  Dispatch dispatch;
  std::string& calls = dispatch.calls;
  startup::RoleEntries entries{
      [&](std::wstring const& c) { calls += "replace(" + platform::ToUtf8(c) + ") "; },
      [&] { calls += "confirm "; },
      [&](std::wstring const& c) { calls += "cleanup(" + platform::ToUtf8(c) + ") "; },
      [&](std::int32_t h, std::wstring const& u) {
        calls += "frame(" + std::to_string(h) + "," + platform::ToUtf8(u) + ") ";
        return frameCreated;
      },
      [&] { calls += "launcher "; },
      [&] { return 0; },  // toggle: its process would end here, so no case takes it
  };
  // The whole command line is a single argv entry.
  char* argv[] = {commandLine.data()};
  platform::InitCommandLine(1, argv);
  startup::CDiduda_VxApp app(std::move(entries));
  dispatch.result = app.InitInstance();
  return dispatch;
}

TEST(InitInstance, EntersExactlyOneRole) {
  struct Case {
    char const* commandLine;
    char const* calls;
    bool runsLoop;
  };
  // "-d" runs its replace step and then the launcher. A trailing "-u" confirms, while "-u" before
  // a path cleans up. The frame role needs a nonzero handle and an address; otherwise the launcher
  // runs. The address "x-u" does not count as a "-u" switch.
  static constexpr Case kCases[] = {
      {"/usr/bin/diduda-vx 1", "launcher ", false},
      {"/usr/bin/diduda-vx", "launcher ", false},
      {"-d", "replace(-d) launcher ", false},
      {"-d /home/a/diduda-vx", "replace(-d /home/a/diduda-vx) launcher ", false},
      {"\"/home/a/diduda-vx\" -u", "confirm ", false},
      {"-u /home/a/diduda-vx", "cleanup(-u /home/a/diduda-vx) ", false},
      {"\"/p\" -frameWnd=41 -gameurl=http://h/x-u", "frame(41,http://h/x-u) ", true},
      {"\"/p\" -frameWnd=0 -gameurl=http://h/x", "launcher ", false},
      {"\"/p\" -frameWnd=41", "launcher ", false},
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE(c.commandLine);
    auto const dispatch = RunWith(c.commandLine);
    EXPECT_EQ(dispatch.calls, c.calls);
    // Only the frame role returns true, which means a message loop follows.
    EXPECT_EQ(dispatch.result, c.runsLoop);
  }
}

TEST(InitInstance, SkipsTheLoopWhenNoFrameWindowCameToBe) {
  // When the frame entry reports failure, InitInstance returns false even for a valid frame
  // command line.
  EXPECT_FALSE(RunWith("\"/p\" -frameWnd=41 -gameurl=x", false).result);
}

TEST(InitInstance, NamesTheProfileFolderWithTheRegistryKey) {
  RunWith("/p 1");
  // After any run, the profile path ends in this folder and file name.
  EXPECT_NE(platform::GetProfilePath().find(L"/荧石纪/vx_startup_tests.conf"), std::wstring::npos);
}

}  // namespace
