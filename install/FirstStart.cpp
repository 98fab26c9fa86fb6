#include "install/FirstStart.h"

#include <string>
#include <thread>

#include "config/BrandStrings.h"
#include "config/Settings.h"
#include "install/Autostart.h"
#include "install/DefaultData.h"
#include "install/Footprint.h"
#include "install/Shortcut.h"
#include "install/UninstallEntry.h"
#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "update/FileUtils.h"
#include "update/UpdateRules.h"

namespace install {
namespace {

void CreateFolderIfMissing(std::wstring const& folder) {
  if (!platform::PathFileExists(folder)) (void)platform::CreateDirectory(folder);
}


// Application data + "/" + string 124 + "/" + string 117, without a final "/". The data folder holds the
// web data, whose cookies keep the login for 30 days: only the player may enter it, also where an older
// version made it open to everyone.
std::wstring CreateDataFolder() {
  std::wstring const appData = platform::GetAppDataFolder();
  // The per-user base folders may still be missing on a fresh account; they are made with their parents.
  (void)platform::CreateDirectoryWithParents(appData);
  std::wstring folder = appData + L"/" + config::LoadBrandString(config::IDS_DATA_FOLDER);
  CreateFolderIfMissing(folder);
  folder += L"/" + config::LoadBrandString(config::IDS_GAME_CODE);
  platform::Error error;
  bool const madePrivate = platform::PathFileExists(folder)
                               ? platform::MakeDirectoryPrivate(folder, &error)
                               : platform::CreatePrivateDirectory(folder, &error);
  if (!madePrivate)
    platform::OutputDebugString(L"first start: the data folder is not private: " +
                                platform::FromUtf8(error.message));
  return folder;
}

// The desktop entry is written only when missing, so one the player changed stays as it is. A desktop
// folder that does not exist is not made: the session then has no desktop to show it on.
void WriteDesktopShortcut(std::wstring const& installed) {
  std::wstring const desktop = platform::GetDesktopFolder();
  if (!platform::PathFileExists(desktop + L"/" + DesktopShortcutName()))
    (void)CreateShortcut(installed, L"1", desktop, DesktopShortcutName(), false);
}

void WriteMenuShortcuts(std::wstring const& installed) {
  std::wstring const programs = platform::GetProgramsFolder();
  (void)platform::CreateDirectoryWithParents(programs);
  CreateFolderIfMissing(MakerMenuFolder(programs));
  std::wstring const folder = ProductMenuFolder(programs);
  CreateFolderIfMissing(folder);
  (void)CreateShortcut(installed, L"1", folder, LauncherShortcutName(), false);
  (void)CreateShortcut(installed, L"-u", folder, UninstallShortcutName(), true);
}

// The worker is waited for when the program ends, also where it ends with exit() during the login.
struct FirstStartWorker {
  std::thread thread;
  ~FirstStartWorker() { Join(); }
  void Join() {
    if (thread.joinable()) thread.join();
  }
};

FirstStartWorker& Worker() {
  static FirstStartWorker worker;
  return worker;
}

}  // namespace

void StartFirstStart() {
  FirstStartWorker& worker = Worker();
  if (worker.thread.joinable()) return;
  worker.thread = std::thread([] {
    (void)platform::LowerThreadPriority();
    EnsureInstalled();
    platform::OutputDebugString(L"first start: done");
  });
}

void WaitForFirstStart() { Worker().Join(); }

void EnsureInstalled() {
  std::wstring const running = platform::GetModuleFileName();
  std::wstring const dataFolder = CreateDataFolder();
  ExtractDefaultData(dataFolder);
  std::wstring const installed = dataFolder + L"/" + platform::FileNamePart(running);
  WriteDesktopShortcut(installed);
  WriteMenuShortcuts(installed);
  ApplyAutostart(installed);
  std::wstring const installedVersion = update::GetFileVersionText(installed);
  std::wstring const runningVersion = update::GetFileVersionText(running);
  WriteMachineUninstallEntry(installed);
  WriteUserUninstallEntry(installed);
  // The installed copy is as new as this one or newer; so it is whenever the player starts that copy. Versions
  // are compared number by number, as the update compares them: 1.0.10.0 is older than 1.1.0.0.
  if (update::IsVersionText(installedVersion) && !update::IsNewerVersion(runningVersion, installedVersion)) return;
  // The new file is renamed into place, so a running installed copy does not stop the copy.
  (void)platform::CopyFile(running, installed, false);
  if (platform::LeadingDecimal(config::ReadSetting(L"Start", L"firststart", L"0")) != 0)
    config::WriteSetting(L"Start", L"firststart", L"0");
}

}  // namespace install
