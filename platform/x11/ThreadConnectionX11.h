#pragma once
// A connection to the X server of its own for each thread that asks, beside GDK's: questions about windows
// of other processes can then be asked from any thread.
#include <xcb/xcb.h>

namespace platform::x11 {

// The calling thread's connection, closed when the thread ends; nullptr without a display.
xcb_connection_t* ThreadConnection();

}  // namespace platform::x11
