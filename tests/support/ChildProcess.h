#pragma once
// Runs a program as the program's own hand-offs do (the whole command line as its only argument) with
// its standard output and error captured, and waits until it and every process it started are done.
#include <sys/types.h>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ChildResult {
  int exitCode = -1;   // -1 when it did not end normally
  std::string output;  // standard output and error of the program and of the programs it started
};

// `environment` holds NAME=VALUE pairs added to (or replacing in) the test's own environment.
ChildResult RunChild(std::string const& program, std::string const& commandLine,
                     std::vector<std::string> const& environment = {});

// A process with its standard output on a pipe, for servers that report their port there.
class SpawnedProcess {
 public:
  SpawnedProcess(std::vector<std::string> const& arguments);
  ~SpawnedProcess();  // ends the process and waits for it
  SpawnedProcess(SpawnedProcess const&) = delete;
  SpawnedProcess& operator=(SpawnedProcess const&) = delete;
  // The next line of its standard output, without the line break; empty at the end.
  std::string ReadLine();

 private:
  pid_t m_pid = -1;
  int m_output = -1;
};

}  // namespace testsupport
