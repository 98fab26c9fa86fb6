#pragma once
// Telling the desktop that a folder's content changed.
//
// Desktops and menus watch their folders (the desktop, the menu folders) themselves, and every change
// inside a folder already moves the folder's modification time. What is left to do is to set that time
// to now, for the menu caches that compare folder times instead of watching.
#include <string>

#include "platform/Error.h"

namespace platform {

[[nodiscard]] bool NotifyFolderChanged(std::wstring const& folder, Error* error = nullptr);

}  // namespace platform
