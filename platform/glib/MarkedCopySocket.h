#pragma once
// The socket of the main window this process marked, which answers while the process itself asks the copies.
#include "platform/CopySockets.h"

namespace platform::glib {

// nullptr while no window of this process is marked.
CopySocket const* MarkedCopySocket();

}  // namespace platform::glib
