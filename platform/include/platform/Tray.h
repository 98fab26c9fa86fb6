#pragma once
// The notification-area icon and pop-up menus.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Window.h"

namespace platform {

struct MenuItem {
  UINT id;
  std::wstring text;
  bool enabled = true;  // a disabled item shows greyed and cannot be chosen
};

// An icon in the desktop's notification area: a StatusNotifierItem while a StatusNotifier watcher runs on
// the session bus, otherwise an icon in an XEmbed system tray; it moves between the two when the watcher
// comes or goes, and is never shown twice. Clicks reach the owner as its callback message with the mouse
// message in lParam's low word, whichever kind shows it: WM_LBUTTONDOWN for a left click (a StatusNotifier
// host's Activate), WM_RBUTTONUP for a right click (a host opening the item's menu). A host that draws the
// menu itself shows the items given to SetMenu; while the owner answers that right click, its
// TrackPopupMenu call changes those items instead of opening a second menu.
class CTrayIcon {
 public:
  CTrayIcon();
  ~CTrayIcon();
  CTrayIcon(CTrayIcon const&) = delete;
  CTrayIcon& operator=(CTrayIcon const&) = delete;

  bool Add(CWnd* owner, UINT callbackMessage, int iconId, std::wstring const& tip);
  // The items a StatusNotifier host shows as the icon's menu; a click reaches the owner as WM_COMMAND.
  void SetMenu(std::vector<MenuItem> items);
  // Changes the tooltip (cut at 127 characters) of an icon that was added.
  void SetTip(std::wstring const& tip);
  void Delete();
  // Whether a tray or a StatusNotifier host shows the icon.
  bool IsEmbedded() const;

 private:
  class Impl;
  std::unique_ptr<Impl> m_impl;
};

// Shows a pop-up menu at the pointer; the chosen item reaches the owner as WM_COMMAND with its id.
void TrackPopupMenu(std::vector<MenuItem> const& items, CWnd* owner);

// An ARGB32 icon picture with its bytes in network order (A, R, G, B for each pixel), as D-Bus trays take it.
struct NetworkPixmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> argb;
};
// From rows of RGBA (4 channels) or RGB (3 channels, opaque) bytes `stride` apart.
NetworkPixmap PixmapFromRgba(std::uint8_t const* pixels, int width, int height, int stride, int channels);
// A menu label for a D-Bus menu, where "_" marks the access key: the text shows as given.
std::string DbusMenuLabel(std::wstring const& text);

}  // namespace platform
