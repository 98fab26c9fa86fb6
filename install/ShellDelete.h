#pragma once
// Deleting launcher entries and folders so that the player can still get them back: to the trash (for good
// where the file system has none), then telling the desktop.
#include <string>

namespace install {

// Moves the file or folder (with its content) to the trash without asking, or deletes it for good where
// no trash takes it; true when it is gone.
bool DeletePathToRecycleBin(std::wstring const& path);
// Tells the desktop that the path is gone and that its parent folder changed.
void NotifyPathRemoved(std::wstring const& path);
// Both in turn; the notification only after the delete succeeded.
bool DeleteFolderAndNotify(std::wstring const& path);

}  // namespace install
