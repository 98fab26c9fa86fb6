#include "mainwnd/LauncherRole.h"

#include <cstdio>

#include "config/BrandStrings.h"
#include "config/DataFolder.h"
#include "platform/Text.h"

namespace mainwnd {

void RunLauncher() {
  std::fprintf(stderr,
               "diduda-vx: %s started as the launcher; its windows are not part of this build yet.\n"
               "diduda-vx: data folder %s, login page %s\n",
               platform::ToUtf8(config::LoadBrandString(config::IDS_APP_TITLE)).c_str(),
               platform::ToUtf8(config::GetDataFolder()).c_str(),
               platform::ToUtf8(config::LoadBrandString(config::IDS_LOGIN_URL)).c_str());
}

}  // namespace mainwnd
