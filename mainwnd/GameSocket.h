#pragma once
// The place in the main window where the game frame of the other process embeds itself. What the frame
// says to it (that it exists, that its page took or left full screen, that the player asked for the server
// list, the page's zoom) goes on to the main window.
#include "platform/Window.h"

namespace mainwnd {

class CGameSocket : public platform::CWnd {
 protected:
  platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;
};

}  // namespace mainwnd
