#pragma once
// Cache cleaning: a worker clears the browser's HTTP cache (never cookies or site storage) and deletes
// what it can in the cache folder, writing what it does to the debug channel, then tells the main window.
#include <string>

#include "platform/WinTypes.h"

namespace mainwnd {

// Deletes every entry of the browser's HTTP cache; true when the cache held an entry. Safe on any thread:
// the browser is reached on the user-interface thread, which keeps running meanwhile.
bool ClearUrlCache();
// Deletes everything it can inside `folder`, recursively, keeping every "desktop.ini" and the folders
// that still hold one; read-only files are made writable first.
void CleanFolder(std::wstring const& folder);
// The worker: ClearUrlCache, CleanFolder on the cache folder, then command `doneCommand` sent to `mainWindow`
// (it returns once the window has handled it).
void CacheCleanThread(platform::HWND mainWindow, platform::UINT doneCommand);

}  // namespace mainwnd
