#pragma once
// Starting a program without a shell and without a waiter: for callers that watch the child themselves.
#include <sys/types.h>
#include <string>

#include "platform/Error.h"

namespace platform::posix {

// Starts the program as StartProcess does (Process.h); the caller must reap `*pid`.
[[nodiscard]] bool SpawnProcess(std::wstring const& applicationName, std::wstring const& commandLine,
                                pid_t* pid, Error* error);

}  // namespace platform::posix
