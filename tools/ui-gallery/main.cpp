// Shows one skinned window alone, for GUI tests and screenshots (not a role of the program):
//   vx-ui-gallery messagebox [title] [text]   the confirmation box; prints "result N" when it closes
//   vx-ui-gallery buttons                     the main window's image buttons on a test background;
//                                             prints "command N" for each click
//   vx-ui-gallery mask X Y W H                a test window at the rectangle with the mask over it
//   vx-ui-gallery hotkeys                     a hidden window that registers the hotkeys of the settings
//                                             file; prints "registered N TEXT" or "refused N TEXT" for
//                                             each, then "hotkey N MODIFIERS KEY" for each WM_HOTKEY
//   vx-ui-gallery tray                        a window with a tray icon whose menu is "first_one", "第二",
//                                             "third"; prints "tray 0xMMMM" for each callback (mouse
//                                             message), "command N" for each chosen item; a right click
//                                             answers with the menu plus "右键 N" (the Nth right click);
//                                             a left click shows the window and brings it to the front
//   vx-ui-gallery boss-key                    the tray window with the hotkeys of the settings file, as
//                                             "hotkeys" prints them; the boss key (2) hides the window or
//                                             shows it, as the main window's does, and prints "hidden" or
//                                             "shown" after the hotkey's line; marked as a main window of
//                                             the program, it follows `diduda-vx --toggle` too and prints
//                                             "hidden for another copy" or "shown for another copy"
//   vx-ui-gallery work-area                   prints "work area LEFT TOP RIGHT BOTTOM" and ends
//   vx-ui-gallery settings-path               prints where the settings file is read from
//   vx-ui-gallery cache-clean FIRST SECOND    the main window's buttons over a web page visited at FIRST,
//                                             SECOND, and FIRST again after the clear-cache button's
//                                             cleaning; prints the course (CacheCleanWindow.h)
//   vx-ui-gallery login                       the login window, with the launcher's web data folders;
//                                             prints "login chose ADDRESS" when it ends
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "CacheCleanWindow.h"
#include "GalleryWindow.h"
#include "config/DataFolder.h"
#include "config/Settings.h"
#include "login/DidudaLogin.h"
#include "mainwnd/Copies.h"
#include "mainwnd/Hotkeys.h"
#include "platform/App.h"
#include "platform/ProgramWindows.h"
#include "platform/Text.h"
#include "platform/Tray.h"
#include "platform/WebBrowser.h"
#include "ui/CustomMessageBox.h"
#include "ui/MenbanDlg.h"

namespace {

int ShowMessageBox(int argc, char** argv) {
  ui::CCustomMessageBox box;
  if (argc > 2) box.SetTitleAndText(platform::FromUtf8(argv[2]), argc > 3 ? platform::FromUtf8(argv[3]) : L"");
  int const result = box.DoModal();
  std::printf("result %d\n", result);
  return 0;
}

int ShowButtons() {
  gallery::CGalleryWindow window(L"vx-ui-gallery buttons", {100, 100, 740, 180});
  if (!window.Open()) return 1;
  window.AddMainWindowButtons();
  return platform::RunMessageLoop();
}

int ShowMask(int argc, char** argv) {
  if (argc < 6) return 2;
  platform::Rect const rect{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[2]) + std::atoi(argv[4]),
                            std::atoi(argv[3]) + std::atoi(argv[5])};
  gallery::CGalleryWindow window(L"vx-ui-gallery owner", rect);
  if (!window.Open()) return 1;
  ui::CMenbanDlg mask(&window);
  if (!mask.Create(ui::CMenbanDlg::IDD, &window)) return 1;
  mask.ShowWindow(platform::SW_HIDE);
  mask.MoveWindow(window.GetWindowRect());
  mask.SetTimer(ui::CMenbanDlg::TIMER_MASK_FRAME, 200);
  mask.ShowWindow(platform::SW_SHOW);
  std::printf("mask shown\n");
  std::fflush(stdout);
  return platform::RunMessageLoop();
}

// An invisible window that reports the hotkeys it receives.
class CHotkeyWindow : public platform::CWnd {
 public:
  CHotkeyWindow() {
    OnMessage(platform::WM_HOTKEY, [](platform::WPARAM wParam, platform::LPARAM lParam) {
      std::printf("hotkey %d %u 0x%02X\n", int(wParam), unsigned(lParam & 0xFFFF),
                  unsigned((lParam >> 16) & 0xFFFF));
      return platform::LRESULT{0};
    });
  }
};

int RegisterHotkeys() {
  CHotkeyWindow window;
  if (!window.CreateTopLevel(nullptr, {0, 0, 1, 1}, L"vx-ui-gallery hotkeys")) return 1;
  for (auto const& hotkey : mainwnd::RegisterConfiguredHotkeys(&window))
    std::printf("%s %d %s\n", hotkey.registered ? "registered" : "refused", hotkey.id,
                platform::ToUtf8(hotkey.text).c_str());
  std::printf("ready\n");
  return platform::RunMessageLoop();
}

// A window with a tray icon that reports what reaches it from the tray.
class CTrayWindow : public platform::CWnd {
 public:
  static constexpr platform::UINT WM_TRAY = platform::WM_USER + 1;

  CTrayWindow() {
    OnMessage(WM_TRAY, [this](platform::WPARAM, platform::LPARAM lParam) {
      unsigned const mouse = unsigned(lParam & 0xFFFF);
      std::printf("tray 0x%04X\n", mouse);
      // As the main window does: a left click shows the window and brings it to the front.
      if (mouse == platform::WM_LBUTTONDOWN) {
        if (!IsWindowVisible()) ShowWindow(platform::SW_SHOW);
        SetForegroundWindow();
      }
      if (mouse == platform::WM_RBUTTONUP) {
        auto items = Menu();
        items.push_back({4, L"右键 " + std::to_wstring(++m_rightClicks)});
        platform::TrackPopupMenu(items, this);
      }
      return platform::LRESULT{0};
    });
    for (platform::UINT id : {1u, 2u, 3u, 4u}) OnCommand(id, [id] { std::printf("command %u\n", id); });
  }

  static std::vector<platform::MenuItem> Menu() { return {{1, L"first_one"}, {2, L"第二"}, {3, L"third"}}; }

 private:
  int m_rightClicks = 0;
};

// The tray window with the boss key: the window goes and comes back as the main window does with it.
class CBossKeyWindow : public CTrayWindow {
 public:
  CBossKeyWindow() {
    OnMessage(platform::WM_HOTKEY, [this](platform::WPARAM wParam, platform::LPARAM lParam) {
      std::printf("hotkey %d %u 0x%02X\n", int(wParam), unsigned(lParam & 0xFFFF),
                  unsigned((lParam >> 16) & 0xFFFF));
      if (wParam == mainwnd::HOTKEY_ID_BOSSKEY) {
        bool const shown = !IsWindowVisible();
        ShowWindow(shown ? platform::SW_SHOW : platform::SW_HIDE);
        std::printf("%s\n", shown ? "shown" : "hidden");
      }
      return platform::LRESULT{0};
    });
    OnMessage(mainwnd::WM_COPIES_VISIBILITY, [this](platform::WPARAM shown, platform::LPARAM) {
      ShowWindow(shown ? platform::SW_SHOW : platform::SW_HIDE);
      std::printf("%s for another copy\n", shown ? "shown" : "hidden");
      return platform::LRESULT{0};
    });
  }
};

int ShowTray(bool withBossKey) {
  std::unique_ptr<CTrayWindow> const owned =
      withBossKey ? std::make_unique<CBossKeyWindow>() : std::make_unique<CTrayWindow>();
  CTrayWindow& window = *owned;
  if (!window.CreateTopLevel(nullptr, {100, 100, 400, 200}, L"vx-ui-gallery tray")) return 1;
  window.ShowWindow(platform::SW_SHOW);
  platform::CTrayIcon icon;
  icon.SetMenu(CTrayWindow::Menu());
  if (!icon.Add(&window, CTrayWindow::WM_TRAY, 273, L"托盘 tray")) return 1;
  platform::ProgramWindowMark mark;
  if (withBossKey) {
    (void)mark.Mark(window.GetSafeHwnd());  // the debug channel says why, when it fails
    for (auto const& hotkey : mainwnd::RegisterConfiguredHotkeys(&window))
      std::printf("%s %d %s\n", hotkey.registered ? "registered" : "refused", hotkey.id,
                  platform::ToUtf8(hotkey.text).c_str());
  }
  std::printf("ready\n");
  return platform::RunMessageLoop();
}

int CleanCache(int argc, char** argv) {
  if (argc < 4) return 2;
  // The program's own web data folders, so that the cleaning meets the cache folder it would meet there.
  platform::ConfigureWebData(config::GetDataFolder() + L"webdata", config::GetDataFolder() + L"webcache");
  bool const withoutView = argc > 4 && std::string_view(argv[4]) == "--without-view";
  gallery::CCacheCleanWindow window(platform::FromUtf8(argv[2]), platform::FromUtf8(argv[3]), withoutView);
  if (!window.OpenWithPage()) return 1;
  return platform::RunMessageLoop();
}

// The login as the launcher runs it before its main window, without what comes after it.
int RunLogin() {
  platform::ConfigureWebData(config::GetDataFolder() + L"webdata", config::GetDataFolder() + L"webcache");
  login::CDidudaLogin window;
  window.DoModal();
  std::printf("login chose %s\n", platform::ToUtf8(window.GetSelectedUrl()).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!platform::InitWindowing()) {
    std::fprintf(stderr, "vx-ui-gallery: no display\n");
    return 1;
  }
  std::string const what = argc > 1 ? argv[1] : "";
  if (what == "settings-path") {
    std::printf("%s\n", platform::ToUtf8(config::GetSettingsPath()).c_str());
    return 0;
  }
  if (what == "messagebox") return ShowMessageBox(argc, argv);
  if (what == "buttons") return ShowButtons();
  if (what == "mask") return ShowMask(argc, argv);
  if (what == "hotkeys") return RegisterHotkeys();
  if (what == "tray") return ShowTray(false);
  if (what == "boss-key") return ShowTray(true);
  if (what == "work-area") {
    platform::Rect const area = platform::GetWorkArea();
    std::printf("work area %d %d %d %d\n", area.left, area.top, area.right, area.bottom);
    return 0;
  }
  if (what == "cache-clean") return CleanCache(argc, argv);
  if (what == "login") return RunLogin();
  std::fprintf(stderr,
               "usage: vx-ui-gallery messagebox [title] [text] | buttons | mask X Y W H | hotkeys |"
               " tray | boss-key | work-area | settings-path | cache-clean FIRST SECOND [--without-view] | login\n");
  return 2;
}
