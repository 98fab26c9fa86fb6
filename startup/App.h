#pragma once
// The application object: common start-up for every role, then exactly one role chosen from the raw
// command line.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/App.h"

namespace startup {

// Where each role's body lives; tests put recorders here.
struct RoleEntries {
  std::function<void(std::wstring const&)> runReplaceMode;
  std::function<void()> runUninstallConfirm;
  std::function<void(std::wstring const&)> runUninstallCleanup;
  std::function<bool(std::int32_t, std::wstring const&)> startGameFrame;  // true: a frame window exists
  std::function<void()> runLauncher;
  std::function<int()> runToggle;  // the exit code
};

RoleEntries ProductRoleEntries();

// The registry key name: the folder of the application's profile.
inline constexpr wchar_t kRegistryKeyName[] = L"荧石纪";

class CDiduda_VxApp : public platform::CWinApp {
 public:
  explicit CDiduda_VxApp(RoleEntries entries = ProductRoleEntries());

  // True only in game-frame mode: the message loop then runs while the frame exists.
  bool InitInstance() override;

 private:
  RoleEntries m_entries;
};

}  // namespace startup
