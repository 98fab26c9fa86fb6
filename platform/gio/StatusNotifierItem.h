#pragma once
// The notification-area icon as a StatusNotifierItem on the session bus, with its menu exported as a
// com.canonical.dbusmenu. It follows the StatusNotifier watcher: registers with it when it appears (again),
// and says whether a watcher holds it, so the tray can show its XEmbed icon whenever none does.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Tray.h"

namespace platform::gio {

class StatusNotifierItem {
 public:
  struct Look {
    std::string id;        // the program's name
    std::string title;     // title and tooltip
    std::string iconName;  // the picture's name in the icon theme, "" where the theme has none
    std::vector<NetworkPixmap> pixmaps;
  };
  struct Handlers {
    // WM_LBUTTONDOWN for Activate; WM_RBUTTONUP when a host opens the exported menu (hostMenu) or asks the
    // program to open a menu of its own (ContextMenu).
    std::function<void(UINT mouseMessage, bool hostMenu)> mouse;
    std::function<void(UINT id)> command;  // a menu item chosen
    // Called with true once a watcher holds the item, with false when no watcher does or none can
    // (no session bus, a bus that went away, a refused registration).
    std::function<void(bool held)> held;
    // The desktop's activation token for the window that the next click (Activate) brings forward.
    std::function<void(std::string const& token)> activationToken;
  };

  StatusNotifierItem(Look look, Handlers handlers);
  ~StatusNotifierItem();
  StatusNotifierItem(StatusNotifierItem const&) = delete;
  StatusNotifierItem& operator=(StatusNotifierItem const&) = delete;

  // Connects to the session bus and starts following the watcher; the answer comes through `held`.
  void Start();
  void SetMenu(std::vector<MenuItem> items);
  // The title and tooltip; hosts hear of the change.
  void SetTitle(std::string const& title);
  bool IsHeld() const;

 private:
  class Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::gio
