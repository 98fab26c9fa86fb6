/*
 * Keeps the autostart entry in step with the autostart setting: it writes it as a copy of the menu
 * launcher entry when the setting is "1" and removes it otherwise. Deletion goes through the trash
 * and notifies the desktop.
 */
#include "install/Autostart.h"

#include "config/DataFolder.h"
#include "config/Settings.h"
#include "install/Footprint.h"
#include "install/ShellDelete.h"
#include "install/Shortcut.h"
#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "platform/Process.h"

namespace install {
namespace {

std::wstring EntryPath() { return platform::GetAutostartFolder() + L"/" + LauncherShortcutName(); }

}  // namespace

void ApplyAutostart(std::wstring const& installed) {
  std::wstring const entry = EntryPath();
  // Any value but "1", including a missing key read as "0", removes the entry.
  if (config::ReadSetting(L"Setting", L"autostart", L"0") != L"1") {
    RemoveAutostart();
    return;
  }
  std::wstring const folder = platform::GetAutostartFolder();
  // The autostart folder may not exist yet, so it is made with its parents first.
  if (!platform::CreateDirectoryWithParents(folder) ||
      !CreateShortcut(installed, L"1", folder, LauncherShortcutName(), false))
    platform::OutputDebugString(L"autostart: the entry could not be written: " + entry);
}

void ApplyAutostart() {
  ApplyAutostart(config::GetDataFolder() + platform::FileNamePart(platform::GetModuleFileName()));
}

void RemoveAutostart() {
  std::wstring const entry = EntryPath();
  // A missing entry is nothing to do and gives no message.
  if (platform::PathFileExists(entry) && !DeleteFolderAndNotify(entry))
    platform::OutputDebugString(L"autostart: the entry could not be removed: " + entry);
}

}  // namespace install
