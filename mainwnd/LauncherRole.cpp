#include "mainwnd/LauncherRole.h"

#include <cstdio>

#include "mainwnd/Diduda_VxDlg.h"
#include "platform/Window.h"

namespace mainwnd {

void RunLauncher() {
  if (!platform::IsWindowingReady()) {
    std::fputs("diduda-vx: no display to show the launcher on\n", stderr);
    return;
  }
  CDiduda_VxDlg mainWindow;
  mainWindow.DoModal();
}

}  // namespace mainwnd
