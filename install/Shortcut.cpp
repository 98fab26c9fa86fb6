#include "install/Shortcut.h"

#include "install/Footprint.h"
#include "platform/DesktopEntry.h"
#include "platform/Files.h"

namespace install {

bool CreateShortcut(std::wstring const& target, std::wstring const& arguments, std::wstring const& folder,
                    std::wstring const& fileName, bool withUninstallIcon) {
  platform::DesktopEntry entry;
  std::wstring_view const extension = kShortcutExtension;
  entry.name =
      fileName.ends_with(extension) ? fileName.substr(0, fileName.size() - extension.size()) : fileName;
  entry.program = target;
  if (!arguments.empty()) entry.arguments.push_back(arguments);
  // A launcher shows the program's own icon and claims its windows; the uninstall entry has an icon file of
  // its own and leaves the windows to the launchers.
  if (withUninstallIcon) {
    entry.icon = platform::ParentPath(target) + L"/res/uninstall.ico";
  } else {
    entry.icon = platform::ProgramDesktopName();
    entry.windowClass = platform::ProgramWindowClass();
  }
  return platform::WriteDesktopEntry(folder + L"/" + fileName, entry);
}

}  // namespace install
