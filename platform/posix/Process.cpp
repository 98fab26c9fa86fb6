#include "platform/Process.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/Text.h"
#include "Spawn.h"

extern char** environ;

namespace platform {
namespace {

std::wstring& CommandLineText() {
  static std::wstring text;
  return text;
}

// The first token of a command line: up to the closing quote when it starts with one, else to a blank.
std::wstring FirstToken(std::wstring const& commandLine) {
  if (commandLine.starts_with(L'"')) {
    auto const close = commandLine.find(L'"', 1);
    return commandLine.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
  }
  return commandLine.substr(0, commandLine.find_first_of(L" \t"));
}

// Whether the path names the file that this process runs.
bool NamesRunningImage(std::string const& path) {
  struct stat running {};
  struct stat named {};
  return ::stat("/proc/self/exe", &running) == 0 && ::stat(path.c_str(), &named) == 0 &&
         running.st_dev == named.st_dev && running.st_ino == named.st_ino;
}

}  // namespace

void InitCommandLine(int argc, char** argv) {
  std::wstring text;
  for (int i = 0; i < argc; ++i) {
    if (i) text += L' ';
    text += FromUtf8(argv[i]);
  }
  CommandLineText() = std::move(text);
}

std::wstring GetCommandLine() { return CommandLineText(); }

// Once the program's file is replaced (a newer copy installed over it) or deleted while it runs, the
// kernel adds " (deleted)" to the link. The program still goes by the path it was started from: its
// folder, its name and the copy that a new process of it starts.
std::optional<std::wstring> GetEnvironmentVariable(std::string const& name) {
  char const* value = std::getenv(name.c_str());
  return value ? std::optional<std::wstring>(FromUtf8(value)) : std::nullopt;
}

bool SetEnvironmentVariable(std::string const& name, std::wstring const& value) {
  return ::setenv(name.c_str(), ToUtf8(value).c_str(), 1) == 0;
}

std::wstring GetModuleFileName() {
  char buffer[PATH_MAX];
  ssize_t const length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  std::string path(buffer, static_cast<std::size_t>(length));
  constexpr std::string_view kDeletedMark = " (deleted)";
  if (path.ends_with(kDeletedMark) && !NamesRunningImage(path)) path.resize(path.size() - kDeletedMark.size());
  return FromUtf8(path);
}

bool IsRunningProgram(std::wstring const& path) { return NamesRunningImage(ToUtf8(path)); }

std::wstring GetApplicationName() {
  std::wstring name = GetModuleFileName();
  name = name.substr(name.rfind(L'/') + 1);
  auto const dot = name.rfind(L'.');
  return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

std::vector<std::string> ChildArguments(std::wstring const& applicationName, std::wstring const& commandLine) {
  // The whole command line is the child's only argument (its argv[0]); the child joins its arguments
  // back into exactly this text. A program started without a command line gets its own path as one,
  // so it has a name in the process list.
  std::string const program = ToUtf8(applicationName.empty() ? FirstToken(commandLine) : applicationName);
  return {program, ToUtf8(commandLine.empty() ? applicationName : commandLine)};
}

namespace posix {

bool SpawnProcess(std::wstring const& applicationName, std::wstring const& commandLine, pid_t* pid, Error* error) {
  auto const arguments = ChildArguments(applicationName, commandLine);
  std::string const& program = arguments[0];
  if (program.empty()) return Fail(error, ENOENT, "no program to start");
  std::string argument0 = arguments[1];
  char* argv[] = {argument0.data(), nullptr};
  // The child gets the standard streams and nothing else. Libraries in this process (the browser engine
  // among them) open files without close-on-exec; a launcher that starts a fresh launcher would otherwise
  // hand them down, one generation more each time.
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  pid_t child = 0;
  bool const searchPath = applicationName.empty() && program.find('/') == std::string::npos;
  int const result = searchPath ? ::posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ)
                                : ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (result != 0) return Fail(error, result, "cannot start " + program);
  *pid = child;
  return true;
}

}  // namespace posix

bool StartProcess(std::wstring const& applicationName, std::wstring const& commandLine, pid_t* pid, Error* error) {
  pid_t child = 0;
  if (!posix::SpawnProcess(applicationName, commandLine, &child, error)) return false;
  if (pid) *pid = child;
  // Nobody waits for the programs we start; a waiter keeps them from lingering as zombies.
  std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
  return true;
}

std::wstring DescribeExitStatus(int status) {
  if (WIFSIGNALED(status))
    return FormatText(L"ended by signal %d (%ls)", WTERMSIG(status), FromUtf8(::strsignal(WTERMSIG(status))).c_str());
  if (WIFEXITED(status)) return FormatText(L"exited with code %d", WEXITSTATUS(status));
  return FormatText(L"ended (status %d)", status);
}

void ExitProcess(int code) {
  std::fflush(nullptr);
  ::_exit(code);
}

bool LowerThreadPriority(Error* error) {
  // On Linux a thread id names the one thread here.
  if (::setpriority(PRIO_PROCESS, ::gettid(), 10) == 0) return true;
  return Fail(error, errno, "cannot lower the thread's priority");
}

}  // namespace platform
