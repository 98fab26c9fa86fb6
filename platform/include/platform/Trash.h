#pragma once
// The user's trash (freedesktop trash specification): deleted items can be restored from it.
#include <string>

#include "platform/Error.h"

namespace platform {

// Moves a file, or a folder with everything in it, to the trash, without asking. Only absolute paths are
// taken. Fails when the path does not exist or no trash can take it (a file system without one).
[[nodiscard]] bool MoveToTrash(std::wstring const& path, Error* error = nullptr);

}  // namespace platform
