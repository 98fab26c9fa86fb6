#pragma once
// What the main window and the game frame say to each other across the two processes, and where the
// frame sits in the main window.
#include "platform/WinTypes.h"

namespace gameframe {

inline constexpr platform::UINT WM_GAMEWND_CREATED = 3025;  // frame → main, sent: wParam = the frame's handle
inline constexpr platform::UINT WM_GAMEWND_REFRESH = 3026;  // main → frame, posted: load the game address again
inline constexpr platform::UINT WM_GAMEWND_RESIZE = 3027;   // main → frame, sent: wParam 1 = full screen
// frame → main, posted: wParam 1 = the page took its own full screen (the Fullscreen API), 0 = it left it.
// The main window answers with its own full screen; a resize with wParam 0 ends the page's as well.
inline constexpr platform::UINT WM_GAMEWND_PAGEFULLSCREEN = 3028;
// main → frame, posted: wParam 1 = the main window is hidden (the boss key): the page is hidden and silent;
// 0 = it is shown again.
inline constexpr platform::UINT WM_GAMEWND_HIDDEN = 3029;
// main → frame, posted: the frame is a new one, started because the one before ended by itself; the frame
// says so in a notice.
inline constexpr platform::UINT WM_GAMEWND_CAMEBACK = 3030;
// frame → main, posted: the player asked for the server list on the frame's stopped page; the main window
// asks as its 选服 button does.
inline constexpr platform::UINT WM_GAMEWND_RESELECT = 3031;
// main → frame, posted: wParam 1 = the player muted this copy's game (the tray, the mute key), 0 = sound on.
// The frame keeps it apart from the boss key's mute: the page is silent while either holds.
inline constexpr platform::UINT WM_GAMEWND_MUTED = 3032;
// main → frame, posted: save a picture of the game page (the screenshot key, the tray's 截图).
inline constexpr platform::UINT WM_GAMEWND_SCREENSHOT = 3033;
// frame → main, posted: wParam = the page's zoom in percent, when the frame starts and after each change.
inline constexpr platform::UINT WM_GAMEWND_ZOOMED = 3034;
// main → frame, posted: wParam = the zoom in percent the player chose in the settings window (already in
// the settings file); the frame answers with WM_GAMEWND_ZOOMED.
inline constexpr platform::UINT WM_GAMEWND_ZOOM = 3035;

inline constexpr int kTitleBarHeight = 30;

// The frame covers the main window's client area below the title bar, or all of it in full screen.
inline platform::Rect PlaceGameFrame(platform::Rect client, bool fullScreen) {
  if (!fullScreen) client.top += kTitleBarHeight;
  return client;
}

}  // namespace gameframe
