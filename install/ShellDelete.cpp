#include "install/ShellDelete.h"

#include "platform/Files.h"
#include "platform/ShellNotify.h"
#include "platform/Trash.h"

namespace install {

bool DeletePathToRecycleBin(std::wstring const& path) {
  return platform::MoveToTrash(path);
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
