#pragma once
// Messages to a window by handle, in this process or in another process of the program. Between
// processes a message travels as an X11 ClientMessage; a sent one waits for the answer while the
// sender keeps handling its own events, and gives 0 when the window is gone or has not answered within
// 5 s (the debug channel says so). Windows belong to the
// user-interface thread: sent from another thread, a message is handled there while the sender waits;
// posted from another thread, it is handed over without waiting.
#include <sys/types.h>

#include "platform/WinTypes.h"

namespace platform {

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
bool PostMessage(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Whether a window with this handle exists; safe on any thread.
bool IsWindow(HWND window);
// The process that made the window (a property the program puts on its windows); 0 when unknown.
pid_t GetWindowProcess(HWND window);

// A message as it crosses between the processes, in the 32-bit fields of a ClientMessage.
struct CrossProcessMessage {
  std::uint32_t message;
  std::uint32_t wParam;
  std::uint32_t lParam;
  std::uint32_t replyTo;   // the sender's reply window; 0 for a posted message
  std::uint32_t sequence;  // matches the reply to its call
};
static_assert(sizeof(CrossProcessMessage) == 20, "the two processes must agree on this layout");

}  // namespace platform
