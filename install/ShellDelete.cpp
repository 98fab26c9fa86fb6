#include "install/ShellDelete.h"

#include "platform/Debug.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/OpenedFolder.h"
#include "platform/ShellNotify.h"
#include "platform/Text.h"
#include "platform/Trash.h"

namespace install {
namespace {

// Empties an open folder. Everything below it is reached through the folders opened on the way, never by a
// path looked up again, so a folder swapped for a link while the delete runs goes as a link, and what the
// link points at stays.
void EmptyFolder(platform::OpenedFolder const& folder) {
  auto const entries = folder.List();
  if (!entries) return;
  for (auto const& entry : *entries) {
    if (entry.isFolder) {
      if (auto const inner = folder.OpenFolder(entry.name)) {
        EmptyFolder(*inner);
        (void)folder.RemoveFolder(entry.name);
        continue;
      }
    }
    (void)folder.DeleteFile(entry.name);
  }
}

// Deletes a file, a link (never what it points at) or a folder with everything in it.
bool DeleteForGood(std::wstring const& path) {
  if (platform::DeleteFile(path)) return true;
  auto const folder = platform::OpenedFolder::Open(path);
  if (!folder) return false;
  EmptyFolder(*folder);
  return platform::RemoveDirectory(path);
}

}  // namespace

// What the trash refuses (a file system without a trash folder) is deleted for good, so no launcher
// entry is left pointing at a program that is gone.
bool DeletePathToRecycleBin(std::wstring const& path) {
  platform::Error trashError;
  if (platform::MoveToTrash(path, &trashError)) return true;
  if (!DeleteForGood(path)) return false;
  platform::OutputDebugString(platform::FormatText(L"deleted for good (no trash took it): %ls (%ls)",
                                                   path.c_str(),
                                                   platform::FromUtf8(trashError.message).c_str()));
  return true;
}

// A removed path has nothing left to watch; its parent folder is what desktops and menus look at.
void NotifyPathRemoved(std::wstring const& path) {
  (void)platform::NotifyFolderChanged(platform::ParentPath(path));
}

bool DeleteFolderAndNotify(std::wstring const& path) {
  if (!DeletePathToRecycleBin(path)) return false;
  NotifyPathRemoved(path);
  return true;
}

}  // namespace install
