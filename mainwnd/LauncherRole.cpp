#include "mainwnd/LauncherRole.h"

#include <cstdio>

#include "login/DidudaLogin.h"
#include "platform/Debug.h"
#include "platform/Text.h"
#include "platform/Window.h"

namespace mainwnd {

void RunLauncher() {
  if (!platform::IsWindowingReady()) {
    std::fputs("diduda-vx: no display to show the launcher on\n", stderr);
    return;
  }
  login::CDidudaLogin loginWindow;
  loginWindow.DoModal();
  std::wstring const gameUrl = loginWindow.GetSelectedUrl();
  // The main window that frames the game is not part of this build yet; the login's result is reported.
  std::fprintf(stdout, "diduda-vx: the login chose %s\n", platform::ToUtf8(gameUrl).c_str());
  std::fputs("diduda-vx: the main window is not part of this build yet; ending\n", stderr);
}

}  // namespace mainwnd
