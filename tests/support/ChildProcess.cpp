/*
 * Starts child processes with posix_spawn, sending their standard output (and, for RunChild,
 * standard error) into a close-on-exec pipe. Each child gets the test's own environment with
 * NAME=VALUE changes merged in. RunChild reads the pipe until every writer has closed it, then
 * reaps the child for its exit code. SpawnedProcess keeps the pid and the read end, hands out one
 * line at a time, and on destruction sends SIGTERM, waits, and closes the pipe.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <tuple>

extern char** environ;

namespace testsupport {
namespace {

// Variables are keyed by the text before the first '=', so a change replaces the inherited entry
// of the same name. The merged list comes out sorted by name because of the map.
std::vector<std::string> MergedEnvironment(std::vector<std::string> const& changes) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    std::string const text = *entry;
    variables[text.substr(0, text.find('='))] = text;
  }
  for (auto const& change : changes) variables[change.substr(0, change.find('='))] = change;
  std::vector<std::string> merged;
  for (auto const& [name, text] : variables) merged.push_back(text);
  return merged;
}

// The pointers point into the strings' buffers, so `texts` must outlive them and stay unchanged.
// The trailing null ends argv and envp.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts `program` with `arguments` and its standard output (and error, when asked) on a new pipe;
// returns the pid and the pipe's reading end.
std::pair<pid_t, int> Spawn(std::string const& program, std::vector<std::string> arguments,
                            std::vector<std::string> environment, bool withErrors) {
  int pipeEnds[2];
  // O_CLOEXEC keeps the original pipe descriptors out of the child. The dup2 copies on descriptors
  // 1 and 2 do not carry that flag, so only those stay open across exec.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  if (withErrors) posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  auto argv = Pointers(arguments);
  auto envp = Pointers(environment);
  pid_t pid = -1;
  int const result = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  // The write end was already closed in the parent, so the read end sees end-of-file once every
  // child has closed its copy.
  if (result != 0) {
    ::close(pipeEnds[0]);
    // posix_spawn returns its error number instead of setting errno.
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(result));
  }
  return {pid, pipeEnds[0]};
}

}  // namespace

ChildResult RunChild(std::string const& program, std::string const& commandLine,
                     std::vector<std::string> const& environment) {
  // The child's argv holds only the command line, as its one entry.
  auto const [pid, output] = Spawn(program, {commandLine}, MergedEnvironment(environment), true);
  ChildResult result;
  char buffer[4096];
  for (;;) {  // the pipe ends when the program and everything it started have closed it
    ssize_t const n = ::read(output, buffer, sizeof buffer);
    // Reads interrupted by a signal are retried; end-of-file or any other error ends the loop.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(output);
  int status = 0;
  // `exitCode` stays -1 when the child was killed by a signal or waitpid failed.
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

SpawnedProcess::SpawnedProcess(std::vector<std::string> const& arguments) {
  // The first argument is both the program path and argv[0]; standard error is not captured.
  std::tie(m_pid, m_output) = Spawn(arguments.front(), arguments, MergedEnvironment({}), false);
}

SpawnedProcess::~SpawnedProcess() {
  ::kill(m_pid, SIGTERM);
  ::waitpid(m_pid, nullptr, 0);
  ::close(m_output);
}

// Reading one byte at a time consumes nothing past the line break, leaving the rest of the pipe
// for the next call. The loop also stops at end-of-file or on an error.
std::string SpawnedProcess::ReadLine() {
  std::string line;
  char c = 0;
  while (::read(m_output, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

}  // namespace testsupport
