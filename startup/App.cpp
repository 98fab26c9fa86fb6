#include "startup/App.h"

#include "config/DataFolder.h"
#include "config/LoginSlot.h"
#include "gameframe/GameFrameRole.h"
#include "install/Uninstall.h"
#include "mainwnd/Copies.h"
#include "mainwnd/LauncherRole.h"
#include "platform/Process.h"
#include "platform/WebBrowser.h"
#include "platform/Window.h"
#include "startup/RoleSelection.h"
#include "update/ReplaceMode.h"

namespace startup {

RoleEntries ProductRoleEntries() {
  return {update::RunReplaceMode, install::RunUninstallConfirm, install::RunUninstallCleanup,
          gameframe::StartGameFrame, mainwnd::RunLauncher, mainwnd::RunToggle};
}

CDiduda_VxApp::CDiduda_VxApp(RoleEntries entries) : m_entries(std::move(entries)) {}

bool CDiduda_VxApp::InitInstance() {
  // Windows where there is a display; roles without windows work without one.
  platform::InitWindowing();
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
    case FirstRole::Toggle:
      // Hides or shows the running copies and ends at once: no slot, no window of its own.
      platform::ExitProcess(m_entries.runToggle ? m_entries.runToggle() : 1);
    case FirstRole::FrameOrLauncher:
      break;
  }
  // A launcher takes a login slot of its own; its game frame keeps the web pages' data (cookies, local
  // storage, cache) in the same folders, the slot's.
  FrameArguments const frame = ParseFrameArguments(commandLine);
  int const slot = frame.frameWnd != 0 ? config::CurrentLoginSlot() : config::TakeLoginSlot();
  // Games built for threads need shared memory; the login page, with frames of other sites on it, does not.
  if (frame.frameWnd != 0) platform::LetPagesShareMemory();
  platform::ConfigureWebData(config::LoginSlotFolder(slot) + L"webdata", config::LoginSlotFolder(slot) + L"webcache");
  if (frame.frameWnd != 0) return m_entries.startGameFrame(frame.frameWnd, frame.gameUrl);
  m_entries.runLauncher();
  return false;
}

}  // namespace startup
