#include "install/Uninstall.h"

#include "config/BrandStrings.h"
#include "install/ConfirmPrompt.h"
#include "install/Autostart.h"
#include "install/Footprint.h"
#include "install/ShellDelete.h"
#include "install/UninstallEntry.h"
#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "update/FileUtils.h"

namespace install {
namespace {

// Only a copy of this program is deleted for good: the path after "-u" is text anyone can type, and
// what it names must carry the program's version note.
bool IsProgramFile(std::wstring const& path) {
  std::wstring const version = update::GetFileVersionText(path);
  return !version.empty() && version != update::kNoVersionText;
}

void RemoveShortcuts() {
  (void)DeleteFolderAndNotify(platform::GetDesktopFolder() + L"/" + DesktopShortcutName());
  std::wstring const menu = ProductMenuFolder(platform::GetProgramsFolder());
  (void)DeleteFolderAndNotify(menu + L"/" + UninstallShortcutName());
  (void)DeleteFolderAndNotify(menu + L"/" + LauncherShortcutName());
  RemoveAutostart();
}

// The program named on the command line goes for good; its res folder (settings, log, icon) and the login
// slots of further copies (their web data) to the trash.
void RemoveProgram(std::wstring const& program) {
  if (!program.starts_with(L'/')) return;
  if (platform::PathFileExists(program) && IsProgramFile(program)) (void)platform::DeleteFile(program);
  (void)DeleteFolderAndNotify(platform::ParentPath(program) + L"/res");
  std::wstring const slots = platform::ParentPath(program) + L"/slots";
  if (platform::PathFileExists(slots)) (void)DeleteFolderAndNotify(slots);
}

void RemoveEmptyMenuFolders() {
  std::wstring const programs = platform::GetProgramsFolder();
  for (std::wstring const& folder : {ProductMenuFolder(programs), MakerMenuFolder(programs)})
    if (update::IsFolderEmpty(folder)) (void)DeleteFolderAndNotify(folder);
}

}  // namespace

void RunUninstallConfirm() {
  RunUninstallConfirmFor(platform::GetModuleFileName());
}

void RunUninstallConfirmFor(std::wstring const& ownProgram) {
  std::wstring const text =
      platform::FormatText(L"您是否确认卸载%ls？", config::LoadBrandString(config::IDS_PRODUCT_NAME).c_str());
  // Only a plain yes goes on: a box that could not ask removes nothing either.
  if (AskForConfirmation(text, L"卸载") != IDOK) return;
  std::wstring const appData = platform::GetAppDataFolder();
  if (!platform::PathFileExists(appData + L"/cache")) (void)platform::CreateDirectory(appData + L"/cache");
  std::wstring const copy = appData + config::LoadBrandString(config::IDS_UNINSTALL_TEMP_EXE);
  (void)platform::CopyFile(ownProgram, copy, false);
  (void)platform::StartProcess(copy, L"-u " + ownProgram);
  RemoveMachineUninstallEntry();
}

void RunUninstallCleanup(std::wstring const& commandLine) {
  RemoveShortcuts();
  RemoveProgram(commandLine.size() > 3 ? commandLine.substr(3) : std::wstring());
  RemoveEmptyMenuFolders();
}

}  // namespace install
