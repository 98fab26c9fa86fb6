#pragma once
// Running programs from tests and waiting for what they do.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Runs the program (argv[0], searched in PATH when it has no "/") with the arguments, waits for it and
// gives its exit status (-1 when it could not start or did not exit normally). Standard output and error
// go to *output when given.
int RunAndWait(std::vector<std::string> const& argv, std::string* output = nullptr);

// Checks the condition every 10 ms until it holds or the time is up; gives its last result.
bool WaitUntil(std::function<bool()> const& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace testsupport
