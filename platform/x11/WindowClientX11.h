#pragma once
// Which process made a window, as the X server knows it.
#include <sys/types.h>

#include <optional>

#include "platform/WinTypes.h"

namespace platform::x11 {

// The process of the X client that owns the window, from the server's X-Resource extension; nullopt when the
// server cannot tell (no such extension, or a client it cannot trace to a process, such as one over TCP).
std::optional<pid_t> WindowClientProcess(HWND window);

}  // namespace platform::x11
