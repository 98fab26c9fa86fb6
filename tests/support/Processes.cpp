/*
 * Starts a program with its output piped back and waits for it, and polls a condition until a
 * deadline. RunAndWait reads the pipe to its end before reaping the child, so a child that fills
 * the pipe is never left blocked while the parent sits in waitpid.
 */
#include "Processes.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>

extern char** environ;

namespace testsupport {

int RunAndWait(std::vector<std::string> const& argv, std::string* output) {
  std::vector<char*> args;
  for (auto const& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output and error both go to the pipe's write end. The child's copy of the read end is
  // closed, so only the parent reads.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  pid_t pid = 0;
  int const spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  // The parent's write end is already closed, so this loop reaches end of file once the child and
  // anything it started have closed their copies.
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  if (output) *output = text;
  int status = 0;
  // A failed spawn still stores the empty output before giving -1. A child ended by a signal also
  // gives -1.
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool WaitUntil(std::function<bool()> const& condition, std::chrono::milliseconds timeout) {
  auto const deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    // At the deadline the condition is checked once more, so one that turned true during the last
    // sleep still counts.
    if (std::chrono::steady_clock::now() >= deadline) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace testsupport
