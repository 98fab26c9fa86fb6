#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include "TempFolder.h"
#include "platform/Process.h"
#include "platform/Text.h"

namespace {

using namespace std::chrono_literals;

// Starts the echo helper and waits for the command line it reports.
std::string CommandLineSeenByChild(std::wstring const& applicationName, std::wstring const& commandLine) {
  testsupport::TempFolder folder;
  auto const file = folder.path() / "echo";
  ::setenv("VX_ECHO_FILE", file.c_str(), 1);
  pid_t pid = 0;
  platform::Error error;
  EXPECT_TRUE(platform::StartProcess(applicationName, commandLine, &pid, &error)) << error.message;
  for (auto const deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
    if (std::filesystem::exists(file)) return testsupport::ReadBytes(file);
    std::this_thread::sleep_for(5ms);
  }
  return "(no answer)";
}

TEST(StartProcess, ChildSeesExactlyTheCommandLine) {
  std::wstring const program = platform::FromUtf8(VX_ECHO_PROGRAM);
  EXPECT_EQ(CommandLineSeenByChild(program, L"-d /path with spaces/x -u"), "-d /path with spaces/x -u");
  EXPECT_EQ(CommandLineSeenByChild(program, L""), "");
  std::wstring const quoted = L"\"" + program + L"\" -frameWnd=12 -gameurl=http://a/b c";
  EXPECT_EQ(CommandLineSeenByChild(L"", quoted), platform::ToUtf8(quoted));
}

TEST(StartProcess, ReportsAProgramThatCannotStart) {
  platform::Error error;
  EXPECT_FALSE(platform::StartProcess(L"/nowhere/program", L"x", nullptr, &error));
  EXPECT_NE(error.code, 0);
}

TEST(ChildArguments, TakesTheProgramFromTheFirstTokenWithoutApplicationName) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(platform::ChildArguments(L"", L"\"/a b/p\" -u"), (Args{"/a b/p", "\"/a b/p\" -u"}));
  EXPECT_EQ(platform::ChildArguments(L"", L"/a/p 1"), (Args{"/a/p", "/a/p 1"}));
  EXPECT_EQ(platform::ChildArguments(L"/x/y", L"-u /z"), (Args{"/x/y", "-u /z"}));
}

TEST(ModuleFileName, NamesTheRunningExecutable) {
  EXPECT_EQ(platform::GetModuleFileName(), std::filesystem::canonical("/proc/self/exe").wstring());
  EXPECT_EQ(platform::GetApplicationName(), L"vx_platform_tests");
}

}  // namespace
