#pragma once
// Writes the launcher entries of the desktop and the menu.
#include <string>

namespace install {

// Writes folder + "/" + fileName: a desktop entry named after the file (without ".desktop") that runs
// `target` with `arguments` as its one argument (none when empty). withUninstallIcon: the icon is
// res/uninstall.ico in the target's folder; otherwise the program's icon from the icon theme (where the
// package installed it; elsewhere the desktop shows its default), and the entry names the program's
// window class. True when saved.
bool CreateShortcut(std::wstring const& target, std::wstring const& arguments, std::wstring const& folder,
                    std::wstring const& fileName, bool withUninstallIcon);

}  // namespace install
