#include "mainwnd/LauncherRole.h"

#include <cstdio>

#include "mainwnd/Copies.h"
#include "mainwnd/Diduda_VxDlg.h"
#include "platform/Window.h"

namespace mainwnd {

void RunLauncher() {
  if (!platform::IsWindowingReady()) {
    std::fputs("diduda-vx: no display to show the launcher on\n", stderr);
    return;
  }
  // A player who lost the game behind the boss key starts it again: the hidden copies come back instead.
  if (ShowHiddenCopies()) return;
  CDiduda_VxDlg mainWindow;
  mainWindow.DoModal();
}

}  // namespace mainwnd
