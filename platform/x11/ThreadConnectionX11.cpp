/*
 * Each thread opens its own XCB connection on its first call and closes it when the thread ends; a
 * failed connection reads as nullptr.
 */
#include "ThreadConnectionX11.h"

namespace platform::x11 {

xcb_connection_t* ThreadConnection() {
  struct Connection {
    xcb_connection_t* made = xcb_connect(nullptr, nullptr);
    ~Connection() { xcb_disconnect(made); }
    xcb_connection_t* Usable() const { return xcb_connection_has_error(made) ? nullptr : made; }
  };
  thread_local Connection const connection;
  return connection.Usable();
}

}  // namespace platform::x11
