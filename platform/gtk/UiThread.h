#pragma once
// Which thread runs the windows: the one that started the window system.

namespace platform::gtk {

void RememberUiThread();
bool IsUiThread();

}  // namespace platform::gtk
