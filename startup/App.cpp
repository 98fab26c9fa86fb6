#include "startup/App.h"

#include "config/DataFolder.h"
#include "gameframe/GameFrameRole.h"
#include "install/Uninstall.h"
#include "mainwnd/LauncherRole.h"
#include "platform/Process.h"
#include "platform/WebBrowser.h"
#include "platform/Window.h"
#include "startup/RoleSelection.h"
#include "update/ReplaceMode.h"

namespace startup {

RoleEntries ProductRoleEntries() {
  return {update::RunReplaceMode, install::RunUninstallConfirm, install::RunUninstallCleanup,
          gameframe::StartGameFrame, mainwnd::RunLauncher};
}

CDiduda_VxApp::CDiduda_VxApp(RoleEntries entries) : m_entries(std::move(entries)) {}

bool CDiduda_VxApp::InitInstance() {
  // Windows where there is a display; roles without windows work without one.
  platform::InitWindowing();
  // Both processes keep the web pages' data (cookies, local storage, cache) in the same folders.
  platform::ConfigureWebData(config::GetDataFolder() + L"webdata", config::GetDataFolder() + L"webcache");
  SetRegistryKey(kRegistryKeyName);
  std::wstring const commandLine = platform::GetCommandLine();
  switch (SelectFirstRole(commandLine)) {
    case FirstRole::Replace:
      // Returns only when the replace failed (or there was nothing to replace): go on as a launcher.
      m_entries.runReplaceMode(commandLine);
      break;
    case FirstRole::UninstallConfirm:
      m_entries.runUninstallConfirm();
      return false;
    case FirstRole::UninstallCleanup:
      m_entries.runUninstallCleanup(commandLine);
      return false;
    case FirstRole::FrameOrLauncher:
      break;
  }
  FrameArguments const frame = ParseFrameArguments(commandLine);
  if (frame.frameWnd != 0) return m_entries.startGameFrame(frame.frameWnd, frame.gameUrl);
  m_entries.runLauncher();
  return false;
}

}  // namespace startup
