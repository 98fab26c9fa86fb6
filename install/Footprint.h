#pragma once
// What the first start puts on the machine and the uninstall takes away again: the names of the launcher
// entries and of the program's key in the lists of installed programs.
#include <string>

namespace install {

// The key of the uninstall entry, machine-wide and in the per-user profile; a fixed name of the program.
inline constexpr wchar_t kUninstallKeyName[] = L"汐岚网《霜鼎》加强版";
// Launcher entries are desktop entry files.
inline constexpr wchar_t kShortcutExtension[] = L".desktop";

// On the desktop: string 125 + string 102 + ".desktop".
std::wstring DesktopShortcutName();
// In the product's menu folder: string 102 + ".desktop" and string 109 + ".desktop".
std::wstring LauncherShortcutName();
std::wstring UninstallShortcutName();
// The menu folders below the programs folder: string 105, and string 105 + "/" + string 102.
std::wstring MakerMenuFolder(std::wstring const& programs);
std::wstring ProductMenuFolder(std::wstring const& programs);

}  // namespace install
