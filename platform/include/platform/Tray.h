#pragma once
// The notification-area icon and pop-up menus.
#include <memory>
#include <string>
#include <vector>

#include "platform/Window.h"

namespace platform {

// An icon in the desktop's notification area (an XEmbed system tray). Clicks reach the owner as its
// callback message with the mouse message (WM_LBUTTONDOWN, WM_RBUTTONUP) in lParam's low word.
class CTrayIcon {
 public:
  CTrayIcon();
  ~CTrayIcon();
  CTrayIcon(CTrayIcon const&) = delete;
  CTrayIcon& operator=(CTrayIcon const&) = delete;

  bool Add(CWnd* owner, UINT callbackMessage, int iconId, std::wstring const& tip);
  void Delete();
  // Whether a tray shows the icon.
  bool IsEmbedded() const;

 private:
  class Impl;
  std::unique_ptr<Impl> m_impl;
};

struct MenuItem {
  UINT id;
  std::wstring text;
};

// Shows a pop-up menu at the pointer; the chosen item reaches the owner as WM_COMMAND with its id.
void TrackPopupMenu(std::vector<MenuItem> const& items, CWnd* owner);

}  // namespace platform
