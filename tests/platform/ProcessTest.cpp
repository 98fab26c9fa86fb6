#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ChildProcess.h"
#include "Processes.h"
#include "TempFolder.h"
#include "platform/App.h"
#include "platform/Process.h"
#include "platform/Text.h"

namespace {

// Starts the echo helper and waits for the command line it reports.
std::string CommandLineSeenByChild(std::wstring const& applicationName, std::wstring const& commandLine) {
  testsupport::TempFolder folder;
  auto const file = folder.path() / "echo";
  ::setenv("VX_ECHO_FILE", file.c_str(), 1);
  pid_t pid = 0;
  platform::Error error;
  EXPECT_TRUE(platform::StartProcess(applicationName, commandLine, &pid, &error)) << error.message;
  if (!testsupport::WaitUntil([&] { return std::filesystem::exists(file); })) return "(no answer)";
  return testsupport::ReadBytes(file);
}

TEST(StartProcess, ChildSeesExactlyTheCommandLine) {
  std::wstring const program = platform::FromUtf8(VX_ECHO_PROGRAM);
  EXPECT_EQ(CommandLineSeenByChild(program, L"-d /path with spaces/x -u"), "-d /path with spaces/x -u");
  // No command line: the child reads its own path, as a program started without arguments does.
  EXPECT_EQ(CommandLineSeenByChild(program, L""), VX_ECHO_PROGRAM);
  std::wstring const quoted = L"\"" + program + L"\" -frameWnd=12 -gameurl=http://a/b c";
  EXPECT_EQ(CommandLineSeenByChild(L"", quoted), platform::ToUtf8(quoted));
}

// Libraries open files without close-on-exec; a started program must not carry them (a launcher that
// starts the next launcher would pass them on, one generation more each time).
TEST(StartProcess, ChildGetsOnlyTheStandardStreams) {
  testsupport::TempFolder folder;
  auto const fds = folder.path() / "fds";
  ::setenv("VX_ECHO_FDS", fds.c_str(), 1);
  int const open = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(open, 3);
  std::string const commandLine = CommandLineSeenByChild(platform::FromUtf8(VX_ECHO_PROGRAM), L"x");
  ::close(open);
  ::unsetenv("VX_ECHO_FDS");
  EXPECT_EQ(commandLine, "x");
  EXPECT_EQ(testsupport::ReadBytes(fds), "");
}

TEST(StartProcess, ReportsAProgramThatCannotStart) {
  platform::Error error;
  EXPECT_FALSE(platform::StartProcess(L"/nowhere/program", L"x", nullptr, &error));
  EXPECT_NE(error.code, 0);
}

// The watch calls back once, on the thread that runs the main loop, with the program's wait status.
TEST(StartWatchedProcess, CallsBackOnceWithHowTheProgramEnded) {
  std::vector<int> statuses;
  pid_t pid = 0;
  ASSERT_TRUE(platform::StartWatchedProcess(L"/bin/false", L"", [&](int status) {
    statuses.push_back(status);
    platform::PostQuitMessage(0);
  }, &pid));
  EXPECT_GT(pid, 0);
  platform::RunMessageLoop();
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(platform::DescribeExitStatus(statuses[0]), L"exited with code 1");
  platform::Error error;
  EXPECT_FALSE(platform::StartWatchedProcess(L"/nowhere/program", L"x", [](int) {}, nullptr, &error));
  EXPECT_NE(error.code, 0);
}

TEST(DescribeExitStatus, SaysTheCodeOrTheSignal) {
  EXPECT_EQ(platform::DescribeExitStatus(W_EXITCODE(0, 0)), L"exited with code 0");
  EXPECT_EQ(platform::DescribeExitStatus(W_EXITCODE(3, 0)), L"exited with code 3");
  EXPECT_EQ(platform::DescribeExitStatus(W_EXITCODE(0, SIGKILL)), L"ended by signal 9 (Killed)");
  EXPECT_EQ(platform::DescribeExitStatus(W_EXITCODE(0, SIGSEGV)), L"ended by signal 11 (Segmentation fault)");
}

TEST(ChildArguments, TakesTheProgramFromTheFirstTokenWithoutApplicationName) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(platform::ChildArguments(L"", L"\"/a b/p\" -u"), (Args{"/a b/p", "\"/a b/p\" -u"}));
  EXPECT_EQ(platform::ChildArguments(L"", L"/a/p 1"), (Args{"/a/p", "/a/p 1"}));
  EXPECT_EQ(platform::ChildArguments(L"/x/y", L"-u /z"), (Args{"/x/y", "-u /z"}));
}

// A program started with no command line reads its own path as its command line, as a restarted
// launcher does.
TEST(ChildArguments, GivesTheApplicationNameAsTheMissingCommandLine) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(platform::ChildArguments(L"/a b/diduda-vx", L""), (Args{"/a b/diduda-vx", "/a b/diduda-vx"}));
  EXPECT_EQ(platform::ChildArguments(L"", L""), (Args{"", ""}));
}

TEST(ModuleFileName, NamesTheRunningExecutable) {
  EXPECT_EQ(platform::GetModuleFileName(), std::filesystem::canonical("/proc/self/exe").wstring());
  EXPECT_EQ(platform::GetApplicationName(), L"vx_platform_tests");
}

namespace fs = std::filesystem;

// What happens to a program's file while it runs: a newer copy is renamed over it, it is deleted, nothing.
void ReplaceWithNewer(fs::path const& program) {
  testsupport::WriteBytes(program.string() + ".new", "newer");
  fs::rename(program.string() + ".new", program);
}
void Delete(fs::path const& program) { fs::remove(program); }
void Keep(fs::path const&) {}

// The program keeps the path it was started from when its file is replaced or deleted while it runs; a
// file whose name only looks like the kernel's mark for that keeps its name.
TEST(ModuleFileName, KeepsThePathItWasStartedFrom) {
  struct Case {
    char const* name;
    void (*change)(fs::path const& program);
    char const* applicationName;
  };
  static constexpr Case kCases[] = {{"program", ReplaceWithNewer, "program"},
                                    {"program.bin", Delete, "program"},
                                    {"program (deleted)", Keep, "program (deleted)"}};
  for (auto const& c : kCases) {
    SCOPED_TRACE(c.name);
    testsupport::TempFolder folder;
    fs::path const program = folder.path() / c.name;
    fs::copy_file(VX_REPORT_MODULE_PATH, program);
    testsupport::SpawnedProcess child({program.string(), (folder.path() / "go").string()});
    ASSERT_EQ(child.ReadLine(), "ready");
    c.change(program);
    testsupport::WriteBytes(folder.path() / "go", "");
    EXPECT_EQ(child.ReadLine(), program.string());
    EXPECT_EQ(child.ReadLine(), c.applicationName);
  }
}

}  // namespace
